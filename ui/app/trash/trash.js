// The trash: deleted sections, groups and notes, each a deep copy with where it came from, kept 30
// days under the account's `trash` value.

import { isEditorOpen } from "../editor/editor.js";
import { purgeHistoryOf } from "../history/purge.js";
import { getActiveSection, notesState, persistSections } from "../state/notes.js";
import { closeItemEditor, redrawAll } from "../views/navigation.js";
import { renderTrashBadge } from "./trash-badge.js";
import { groupHome, purgeExpired, putBack } from "./trash-rules.js";

export const TRASH_KEY = "trash";

/**
 * The trash of this account in memory, newest entry first; `loaded` once the stored list was read
 * (sync and every change keep it current after that).
 */
export const trashState = { items: [], loaded: false };

/** Entries whose restore is under way; a second press on the same one does nothing. */
const restoring = new Set();

/** Puts the entry at the front of the trash; the caller removes the record from the notes. */
export function pushTrash(entry) {
  trashState.items.unshift(entry);
  return entry;
}

/** Stores the trash and shows its count; a failure is not reported, the list in memory stands. */
export async function saveTrash(api = globalThis.api) {
  renderTrashBadge(trashState.items.length);
  try {
    await api.save(TRASH_KEY, { items: trashState.items });
  } catch {
    // The next change of the trash writes the list again.
  }
}

/** Reads the stored trash (a failed or empty read keeps the list in memory) and purges it. */
export async function loadTrash(api = globalThis.api) {
  try {
    const value = await api.load(TRASH_KEY);
    if (Array.isArray(value?.items)) trashState.items = value.items;
  } catch {
    // Offline with no device copy: the list in memory stands.
  }
  trashState.loaded = true;
  const kept = purgeExpired(trashState.items);
  if (kept.length !== trashState.items.length) {
    const stays = new Set(kept);
    const expired = trashState.items.filter((e) => !stays.has(e));
    trashState.items = kept;
    await saveTrash(api);
    purgeHistoryOf(expired, api);
  }
  renderTrashBadge(trashState.items.length);
}

/** A group put back into the open flat section makes it grouped: its open note is left first. */
function leaveEditorBeforeRestructure(entries) {
  const active = getActiveSection();
  if (!active || active.structure === "grouped" || !isEditorOpen()) return;
  const restructures = entries.some(
    (e) => e.type === "group" && groupHome(notesState.sections, e) === active,
  );
  if (restructures) closeItemEditor();
}

/**
 * Puts the entries back in the given order (each note at its recorded position, so a batch goes
 * in increasing order of position) and resolves to how many records came back. An entry leaves
 * the trash only once the notes holding its record are written, also when the record was found
 * there already (it may be back in memory only, from a restore whose write failed); when the
 * write fails the entries stay.
 */
export async function restoreTrashEntries(entryIds) {
  const entries = entryIds
    .map((id) => trashState.items.find((e) => e.id === id))
    .filter((e) => e && !restoring.has(e.id));
  if (entries.length === 0) return 0;
  for (const e of entries) restoring.add(e.id);
  try {
    leaveEditorBeforeRestructure(entries);
    let restored = 0;
    for (const e of entries) if (putBack(notesState.sections, e)) restored += 1;
    if (restored > 0) redrawAll();
    try {
      await persistSections();
    } catch {
      return restored;
    }
    const gone = new Set(entries.map((e) => e.id));
    trashState.items = trashState.items.filter((e) => !gone.has(e.id));
    await saveTrash();
    return restored;
  } finally {
    for (const e of entries) restoring.delete(e.id);
  }
}

/** Puts one entry back; true when its record came back (false when it was there already). */
export async function restoreTrashEntry(entryId) {
  return (await restoreTrashEntries([entryId])) > 0;
}

/** Empties the trash for good; resolves to how many entries went. */
export async function clearTrash() {
  const count = trashState.items.length;
  const emptied = trashState.items;
  trashState.items = [];
  await saveTrash();
  purgeHistoryOf(emptied);
  return count;
}
