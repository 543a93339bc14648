// What the history window does: opening it for a note (the open note, from the editor's ⋯ menu,
// or a deleted one, from its trash entry), previewing a version beside the current text, and
// restoring it, after the current text became a version itself. Also tells the history when the
// editor closes a note, so that the text it closed with is kept.

import { htmlToPlainText } from "../content/note-export-text.js";
import { flushEditorSave, isEditorOpen, openItemEditor } from "../editor/editor.js";
import { UNTITLED } from "../rules/notes-rules.js";
import { notesState, persistSections } from "../state/notes.js";
import { restoreTrashEntry, trashState } from "../trash/trash.js";
import { refreshActiveView } from "../views/navigation.js";
import { byId } from "../widgets/dom.js";
import { showToast } from "../widgets/toast.js";
import { notesOfEntry, previewColumns } from "./history-rules.js";
import {
  bindHistoryWindow,
  hideHistoryWindow,
  isHistoryWindowOpen,
  markChosenVersion,
  renderHistoryList,
  renderHistoryLoading,
  renderHistoryPreview,
  renderNoteChoice,
  setRestoreEnabled,
  showHistoryWindow,
} from "./history-window.js";

const RESTORED_TOAST_MS = 3000;

// `serial` tells an answer that arrives after the window moved on (another note, another choice);
// `notes` are the notes to choose from, for a deleted section or group.
const state = { noteId: null, entryId: null, notes: [], chosen: null, serial: 0, busy: false };

const api = () => globalThis.api;

function liveNote(noteId) {
  for (const s of notesState.sections) {
    const lists = [s?.items, ...(Array.isArray(s?.groups) ? s.groups.map((g) => g?.items) : [])];
    for (const items of lists)
      for (const n of Array.isArray(items) ? items : []) if (n?.id === noteId) return n;
  }
  return null;
}

const entryOf = (entryId) => trashState.items.find((e) => e.id === entryId) ?? null;

/** The note as it stands: in the notes, or for a deleted one in its trash entry. */
function currentNote() {
  if (!state.entryId) return liveNote(state.noteId);
  return notesOfEntry(entryOf(state.entryId)).find((n) => n.id === state.noteId) ?? null;
}

/** A save still waiting for the open note is written first: the history then holds its text. */
async function settleOpenNote(noteId) {
  if (isEditorOpen() && notesState.activeItemId === noteId) await flushEditorSave();
}

/**
 * Opens the window for a note; `entryId` names the trash entry of a deleted one, `notes` the
 * notes ({ id, title }) of a deleted section or group to choose from.
 */
export async function openNoteHistory(noteId, { entryId = null, notes = [] } = {}) {
  if (typeof noteId !== "string") return;
  const serial = ++state.serial;
  Object.assign(state, { noteId, entryId, notes, chosen: null });
  showHistoryWindow();
  renderNoteChoice(notes, noteId);
  renderHistoryLoading();
  await settleOpenNote(noteId);
  let versions = [];
  try {
    versions = await api().noteHistory(noteId);
  } catch (e) {
    console.warn("[history]", e?.message ?? e);
  }
  if (serial !== state.serial || !isHistoryWindowOpen()) return;
  renderHistoryList(versions);
  if (versions.length > 0) await chooseVersion(versions[0].id);
}

async function chooseVersion(versionId) {
  const serial = ++state.serial;
  markChosenVersion(versionId);
  setRestoreEnabled(false);
  const version = await api()
    .noteVersion(versionId)
    .catch(() => null);
  if (serial !== state.serial || !version) return;
  state.chosen = version;
  const current = currentNote();
  renderHistoryPreview(
    previewColumns(htmlToPlainText(version.content), htmlToPlainText(current?.content ?? "")),
  );
  setRestoreEnabled(true);
}

export function closeNoteHistory() {
  state.serial += 1;
  Object.assign(state, { noteId: null, entryId: null, notes: [], chosen: null });
  hideHistoryWindow();
}

/** "Bu sürümü geri yükle": the current text becomes a version, then the chosen one the note's. */
async function restoreChosen() {
  const version = state.chosen;
  if (!version || state.busy) return;
  const { noteId, entryId } = state;
  state.busy = true;
  setRestoreEnabled(false);
  try {
    await settleOpenNote(noteId);
    await api().recordNoteVersion(noteId, "restore");
    if (entryId) await restoreTrashEntry(entryId);
    const note = liveNote(noteId);
    if (!note) throw new Error("note not found");
    note.title = version.title;
    note.content = version.content;
    note.updatedAt = Date.now();
    if (isEditorOpen() && notesState.activeItemId === noteId) openItemEditor(noteId);
    else refreshActiveView();
    await persistSections();
    closeNoteHistory();
    showToast({ title: "Sürüm geri yüklendi.", kind: "success", timeout: RESTORED_TOAST_MS });
  } catch (e) {
    console.warn("[history]", e?.message ?? e);
    showToast({ title: "Sürüm geri yüklenemedi.", kind: "danger" });
    setRestoreEnabled(true);
  } finally {
    state.busy = false;
  }
}

/**
 * The editor is left from many places (back, Escape, another note or section, a deletion); each
 * hides it by taking `editing` off the page. The note it had open is then told to the history,
 * once the save its leaving started has been handed over (it is handed over within the same
 * task).
 */
function watchEditorClosing(doc) {
  let open = null;
  const closed = (noteId) =>
    setTimeout(
      () =>
        api()
          ?.recordNoteVersion?.(noteId, "close")
          .catch(() => {}),
      0,
    );
  new MutationObserver(() => {
    const now = doc.body.classList.contains("editing") ? notesState.activeItemId : null;
    if (open && open !== now) closed(open);
    open = now;
  }).observe(doc.body, { attributes: true, attributeFilter: ["class"] });
}

export const isNoteHistoryOpen = isHistoryWindowOpen;

/** Wired once: the editor's ⋯ entry, the trash rows' entries, the window and its Escape layer. */
export function setupHistory({ registerLayer, doc = globalThis.document }) {
  bindHistoryWindow({
    close: closeNoteHistory,
    choose: chooseVersion,
    restore: restoreChosen,
    chooseNote: (noteId) => openNoteHistory(noteId, { entryId: state.entryId, notes: state.notes }),
  });
  registerLayer("history-modal", { isOpen: isHistoryWindowOpen, close: closeNoteHistory });
  byId("btn-note-history")?.addEventListener("click", () =>
    openNoteHistory(notesState.activeItemId),
  );
  byId("trash-list")?.addEventListener("click", (event) => {
    const button = event.target instanceof Element ? event.target.closest(".trash-history") : null;
    const entryId = button?.closest(".trash-row")?.dataset.id;
    const notes = notesOfEntry(entryOf(entryId)).map((n) => ({
      id: n.id,
      title: n.title || UNTITLED,
    }));
    if (notes.length > 0)
      openNoteHistory(notes[0].id, { entryId, notes: notes.length > 1 ? notes : [] });
  });
  watchEditorClosing(doc);
}
