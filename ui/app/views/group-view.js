// The group view: one group's notes, with its header, search field and new-note button.

import { FALLBACK_ICON } from "../rules/notes-rules.js";
import { getActiveGroup, getActiveSection } from "../state/notes.js";
import { byId } from "../widgets/dom.js";
import { notesMarkup } from "./note-list.js";
import { drawNotes, listState, wireList } from "./note-lists.js";

/** Draws the active group; false when there is none to draw. */
export function renderGroupView() {
  const section = getActiveSection();
  const group = getActiveGroup();
  if (!section || !group) return false;
  byId("group-title").textContent = group.name;
  byId("group-parent").textContent = `${section.icon || FALLBACK_ICON} ${section.name}`;
  byId("group-search").placeholder = `${group.name} içinde ara`;
  drawNotes(
    byId("group-items-container"),
    notesMarkup(
      group.items ?? [],
      section.type,
      listState.query,
      "Bu grupta henüz öğe yok. Yukarıdaki",
    ),
  );
  return true;
}

/**
 * Wired once at start. `list`: the row actions (see `wireList`); `newNote()`, `back()`,
 * `renameGroup()` for the new-note button, the back button and a click on the title.
 */
export function bindGroupView({ list, newNote, back, renameGroup }) {
  wireList(byId("group-items-container"), list);
  byId("group-search").addEventListener("input", (event) => {
    listState.query = event.target.value;
    renderGroupView();
  });
  byId("btn-new-group-item").addEventListener("click", newNote);
  byId("btn-back-to-section").addEventListener("click", back);
  byId("group-title").addEventListener("click", renameGroup);
}
