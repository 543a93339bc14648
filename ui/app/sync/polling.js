// Notes changed on another device appear without a reload: the window polls the notes value every
// 15 s and when it regains attention, and redraws only when the list's structure or times changed.
// Local changes always go out before anything comes in, and nothing is replaced while a note is
// being edited.

import { flushEditorSave, hasScheduledSave, isEditorOpen } from "../editor/editor.js";
import { sectionsSignature, storedSectionsList } from "../rules/notes-rules.js";
import { normalizeSectionsList, notesState, setSections } from "../state/notes.js";
import { refreshActiveView, updateEmptyState } from "../views/navigation.js";
import { renderSidebar } from "../views/sidebar.js";
import { updateSyncIndicator } from "../views/sync-indicator.js";

export const POLL_INTERVAL_MS = 15000;

/** Work that replaces the notes as a whole (a restore) holds polling back while it runs. */
let pausedBy = 0;
// Counts the pauses begun, so that a poll whose load was under way when one began (and perhaps
// already ended) drops what it read instead of putting the older list back.
let pauses = 0;

export async function whilePollingPaused(work) {
  pausedBy += 1;
  pauses += 1;
  try {
    return await work();
  } finally {
    pausedBy -= 1;
  }
}

const online = (win) => win.navigator.onLine !== false;
const mayReplace = (win) => online(win) && pausedBy === 0 && !hasScheduledSave() && !isEditorOpen();

/** One poll. Any failure is ignored: the next poll tries again. */
export async function refreshFromCloud(win = globalThis.window) {
  if (!mayReplace(win)) return;
  const pausesBefore = pauses;
  try {
    const api = win.api;
    if (Number(api.getPendingSyncCount()) > 0) {
      await api.syncNow();
      return;
    }
    const list = storedSectionsList(await api.load("sections"));
    // The user may have started editing (or a restore may have begun) while the load ran.
    if (!list || !mayReplace(win) || pauses !== pausesBefore) return;
    const signature = sectionsSignature(list);
    if (signature === notesState.lastSignature) return;
    notesState.lastSignature = signature;
    setSections(list);
    normalizeSectionsList();
    renderSidebar();
    updateEmptyState();
    // Opens the first section when the list arrives on a device that had none.
    refreshActiveView();
    updateSyncIndicator(win);
  } catch {
    // Offline, no session, a service error: the device copy stands.
  }
}

function flushThenPoll(win) {
  Promise.resolve()
    .then(() => win.api.syncNow())
    .catch(() => {})
    .then(() => refreshFromCloud(win));
}

/** `intervalMs` is the polling period; tests pass a short one. */
export function setupCloudPolling(win = globalThis.window, { intervalMs = POLL_INTERVAL_MS } = {}) {
  win.setInterval(() => refreshFromCloud(win), intervalMs);
  win.document.addEventListener("visibilitychange", () => {
    if (win.document.visibilityState === "hidden") flushEditorSave();
    else flushThenPoll(win);
  });
  win.addEventListener("pagehide", flushEditorSave);
  win.addEventListener("focus", () => flushThenPoll(win));
  win.addEventListener("online", () => {
    flushThenPoll(win);
    updateSyncIndicator(win);
  });
}
