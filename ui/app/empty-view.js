// The empty view: shown only when the account has no sections at all (all hidden is not empty).

import { notesState } from "./notes.js";

export function renderEmptyState(doc = globalThis.document) {
  const empty = doc.getElementById("sections-empty-view");
  if (empty) empty.hidden = notesState.sections.length > 0;
}
