// The empty view: shown only when the account has no sections at all (all hidden is not empty).

import { notesState } from "../state/notes.js";

export function renderEmptyState(doc = globalThis.document) {
  const empty = doc.getElementById("sections-empty-view");
  if (empty) empty.hidden = notesState.sections.length > 0;
}

/** Wired once at start: `newSection()` for the empty view's first-section button. */
export function bindEmptyView({ newSection }, doc = globalThis.document) {
  doc.getElementById("btn-first-section")?.addEventListener("click", newSection);
}
