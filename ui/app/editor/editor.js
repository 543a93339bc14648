// The note editor: opening and closing a note, autosave 700 ms after the last input, the save
// state, the counts, renaming the title, the compact header and the selection memory. The editing
// area's markup is read only when a save takes its snapshot, never on each keystroke: a note may
// hold large embedded images.

import { countWordsInHtml, formatCount, readingMinutes } from "../content/note-text.js";
import { sanitizeHtml } from "../content/sanitize.js";
import { debounce } from "../rules/debounce.js";
import { UNTITLED } from "../rules/notes-rules.js";
import {
  getActiveItem,
  getActiveItems,
  notesState,
  onPersist,
  persistSections,
} from "../state/notes.js";
import { journalKeyFor } from "../../cloud/store/keys.js";
import { byId, setShown } from "../widgets/dom.js";
import { t } from "../widgets/interface-text.js";
import { openModal } from "../widgets/name-window.js";
import { createPendingEdits, writeJournal } from "./journal.js";

export const AUTOSAVE_MS = 700;
const COUNTS_MS = 180;
const COMPACT_AFTER_PX = 48;

const editor = {
  dirty: false,
  saveTimer: null,
  /** Copy of the last selection range that lay inside the editing area. */
  range: null,
};

// Typing and renames no device write has taken yet: copied into the journal when the page goes.
const pending = createPendingEdits();

const area = () => byId("editor-content");
const body = () => globalThis.document.body;

export const isEditorOpen = () => body().classList.contains("editing");
export const hasScheduledSave = () => editor.saveTimer !== null;

function showSaveState(saving) {
  const status = byId("editor-save-status");
  // In the interface language already: every key press asks again, and touching the header only
  // on a change keeps typing light (a text the page translator rewrote would never compare equal).
  const text = t(saving ? "Kaydediliyor..." : "Kaydedildi");
  if (!status || status.textContent === text) return;
  status.textContent = text;
  status.classList.toggle("saving", saving);
}

/**
 * "Kaydedildi" only once nothing is waiting (a write may end while newer typing is pending), and
 * only after a write that held somewhere: on the device, or in the backend when the device failed.
 */
function showSavedIfSettled(result) {
  if (result?.deviceFailed && !result.synced) return;
  if (!editor.saveTimer && !editor.dirty) showSaveState(false);
}

export function updateEditorStats() {
  const content = area();
  if (!content) return;
  const words = countWordsInHtml(content.innerHTML);
  byId("editor-word-count").textContent = t(`${formatCount(words)} kelime`);
  byId("editor-read-time").textContent = t(`~${formatCount(readingMinutes(words))} dk okuma`);
}

const updateStatsSoon = debounce(updateEditorStats, COUNTS_MS);

/**
 * Copies unsaved typing into the open note; runs first in every write of the notes. Gives what to
 * do once the device holds the write: the edits it carried leave the journal's list.
 */
export function snapshotEditor() {
  const item = editor.dirty ? getActiveItem() : null;
  if (item) {
    item.content = area().innerHTML;
    item.updatedAt = Date.now();
    pending.note(item);
  }
  editor.dirty = false;
  const carried = pending.mark();
  return carried.size ? (result) => result?.deviceFailed || pending.confirm(carried) : null;
}

export const journalKey = () => journalKeyFor(globalThis.api?.getActiveUid?.() ?? null);

/**
 * The page is going away (a reload, a closed window): the pending save starts, and since nothing
 * here can wait for it, what it carries is also written synchronously to the journal, which the
 * next start puts back where the device did not take it.
 */
export function saveBeforeLeaving() {
  const saved = flushEditorSave();
  writeJournal(globalThis.localStorage, journalKey(), pending.list());
  return saved;
}

export function scheduleEditorSave() {
  showSaveState(true);
  clearTimeout(editor.saveTimer);
  editor.saveTimer = setTimeout(() => {
    editor.saveTimer = null;
    // A failed write leaves "Kaydediliyor..." on screen; the next write stores the note.
    persistSections().then(showSavedIfSettled, () => {});
  }, AUTOSAVE_MS);
}

/**
 * Writes a save still waiting for its timer at once (Ctrl+S, leaving the note, hiding the page);
 * with nothing waiting there is nothing to write.
 */
export function flushEditorSave() {
  if (!editor.saveTimer && !editor.dirty) {
    showSavedIfSettled();
    return Promise.resolve();
  }
  clearTimeout(editor.saveTimer);
  editor.saveTimer = null;
  return persistSections().then(showSavedIfSettled, () => {});
}

/** Drops a waiting save without writing; the caller takes the snapshot and writes itself. */
export function cancelScheduledSave() {
  clearTimeout(editor.saveTimer);
  editor.saveTimer = null;
}

export function hideEditorView() {
  setShown("item-editor-view", false);
  body().classList.remove("editing", "editor-compact");
}

export function openItemEditor(itemId) {
  const item = getActiveItems().find((it) => it?.id === itemId);
  if (!item) return;
  notesState.activeItemId = itemId;
  byId("editor-title").textContent = item.title || UNTITLED;
  const content = area();
  content.innerHTML = sanitizeHtml(item.content);
  editor.dirty = false;
  editor.range = null;
  updateEditorStats();
  showSaveState(false);
  setShown("section-view", false);
  setShown("group-view", false);
  setShown("item-editor-view", true);
  body().classList.add("editing");
  body().classList.remove("editor-compact");
  content.focus();
  const main = byId("main-content");
  if (main) main.scrollTop = 0;
}

/** An edit made by a command rather than by typing: the note is marked dirty and autosaved. */
export function signalInput() {
  area().dispatchEvent(new Event("input", { bubbles: true }));
}

export function rememberSelection() {
  const selection = globalThis.getSelection();
  if (!selection || selection.rangeCount === 0) return;
  const range = selection.getRangeAt(0);
  if (area()?.contains(range.commonAncestorContainer)) editor.range = range.cloneRange();
}

export function restoreSelection() {
  if (!editor.range) return;
  try {
    const selection = globalThis.getSelection();
    selection.removeAllRanges();
    selection.addRange(editor.range);
  } catch {
    // A range whose nodes have gone simply is not restored.
  }
}

/** Puts the caret at the end of the note unless the selection already lies in the editing area. */
export function ensureCaretInEditor() {
  const content = area();
  const selection = globalThis.getSelection();
  if (selection.rangeCount && content.contains(selection.getRangeAt(0).commonAncestorContainer))
    return;
  const end = globalThis.document.createRange();
  end.selectNodeContents(content);
  end.collapse(false);
  selection.removeAllRanges();
  selection.addRange(end);
}

/** Whether the remembered selection still lies inside the editing area. */
export const hasRememberedSelection = () =>
  Boolean(editor.range && area()?.contains(editor.range.commonAncestorContainer));

function renameOpenNote() {
  const item = getActiveItem();
  if (!item) return;
  const itemId = item.id;
  openModal({
    title: "Başlığı Yeniden Adlandır",
    initialValue: item.title,
    placeholder: "Başlık",
    onSave: (title) => {
      const target = getActiveItem();
      if (target?.id !== itemId) return;
      target.title = title;
      target.updatedAt = Date.now();
      pending.note(target);
      byId("editor-title").textContent = title;
      persistSections();
    },
  });
}

/** Wired once at start; `onBack` is the back button's action (closing the note). */
export function setupEditor({ onBack }) {
  const content = area();
  onPersist({ before: snapshotEditor });
  content.addEventListener("input", () => {
    if (!notesState.activeItemId) return;
    editor.dirty = true;
    updateStatsSoon();
    scheduleEditorSave();
  });
  // Links open outside the window, through the facade (the host opens only web addresses).
  content.addEventListener("click", (event) => {
    const link = event.target instanceof Element ? event.target.closest("a[href]") : null;
    if (!link || !content.contains(link)) return;
    event.preventDefault();
    globalThis.api?.openExternal?.(link.getAttribute("href"));
  });
  globalThis.document.addEventListener("selectionchange", rememberSelection);
  byId("btn-back-from-editor").addEventListener("click", onBack);
  byId("editor-title").addEventListener("click", renameOpenNote);
  const main = byId("main-content");
  main.addEventListener(
    "scroll",
    () => {
      if (isEditorOpen())
        body().classList.toggle("editor-compact", main.scrollTop > COMPACT_AFTER_PX);
    },
    { passive: true },
  );
}
