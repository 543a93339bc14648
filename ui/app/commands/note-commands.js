// What is done to a note of the open list: creating one and deleting one.

import { openItemEditor } from "../editor/editor.js";
import { newItem } from "../rules/section-rules.js";
import { getActiveGroup, getActiveSection, notesState, persistSections } from "../state/notes.js";
import { noteOrigin } from "../trash/trash-rules.js";
import { closeItemEditor, refreshActiveView } from "../views/navigation.js";
import { openModal } from "../widgets/name-window.js";
import { deleteToTrash } from "./delete-to-trash.js";

/** The section (and the group, in a grouped section) whose notes the open view lists. */
function activeNoteList() {
  const section = getActiveSection();
  if (!section) return null;
  if (section.structure !== "grouped") return { section, group: null, items: section.items ?? [] };
  const group = getActiveGroup();
  return group ? { section, group, items: group.items } : null;
}

/** Asks for a title and adds a note at the end of the open list, then opens it. */
export function createNoteFlow() {
  const start = activeNoteList();
  if (!start) return;
  const { section, group } = start;
  openModal({
    title: "Yeni Öğe",
    placeholder: "Başlık",
    onSave: (title) => {
      // The list may have been switched while the window was open.
      const now = activeNoteList();
      if (now?.section.id !== section.id || now.group?.id !== group?.id) return;
      const item = newItem(title);
      now.items.push(item);
      persistSections();
      refreshActiveView();
      openItemEditor(item.id);
    },
  });
}

/** Deletes a note of the open list at once, without a question; "Geri Al" brings it back. */
export function deleteItem(itemId) {
  // An open note is left first, so its pending typing is written into the copy that goes away.
  if (notesState.activeItemId === itemId) closeItemEditor();
  const list = activeNoteList();
  const index = list?.items.findIndex((it) => it?.id === itemId) ?? -1;
  if (index < 0) return;
  const { section, group, items } = list;
  const [item] = items.splice(index, 1);
  deleteToTrash({
    type: "item",
    record: item,
    context: noteOrigin(section, group, index),
    redraw: refreshActiveView,
    title: "Not geri dönüşüme taşındı",
    name: item.title || "Başlıksız not",
  });
}
