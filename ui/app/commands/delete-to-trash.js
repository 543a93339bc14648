// The one way a section, group or note is deleted: it goes to the trash, never away for good,
// and a toast offers "Geri Al" for 8 seconds.

import { persistSections } from "../state/notes.js";
import { pushTrash, restoreTrashEntry, saveTrash } from "../trash/trash.js";
import { makeTrashEntry } from "../trash/trash-rules.js";
import { showToast } from "../widgets/toast.js";

const UNDO_MS = 8000;

/**
 * `record` has already been taken out of the notes list; `context` says where it was (section,
 * group, position). The trash and the notes are written, `redraw()` shows the list without it,
 * and the toast titled `title` names it by `name`.
 */
export function deleteToTrash({ type, record, context, redraw, title, name }) {
  const entry = pushTrash(makeTrashEntry(type, record, context));
  saveTrash();
  persistSections();
  redraw();
  showToast({
    title,
    detail: `"${name}" · 30 gün içinde geri yükleyebilirsin.`,
    kind: "warning",
    actionLabel: "Geri Al",
    onAction: () => restoreTrashEntry(entry.id),
    timeout: UNDO_MS,
  });
  return entry;
}
