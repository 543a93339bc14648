// Notes changed on another device appear without a reload: the window asks the backend every 15 s
// and when it regains attention whether the notes changed (a small request; nothing is downloaded
// while they did not), and takes the changes in only while no note is being edited. Local changes
// always go out before anything comes in; the facade merges them with the other device's.

import { flushEditorSave, hasScheduledSave, isEditorOpen } from "../editor/editor.js";
import { normalizeSectionsList, notesState, setSections } from "../state/notes.js";
import { trashState } from "../trash/trash.js";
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

/** Takes in what the facade holds beyond the window's list while `canApply()` still holds. */
async function takeUpdate(win, canApply) {
  const result = await win.api.takeNotesUpdate(notesState.sections, { canApply });
  if (!result.applied) return;
  if (result.trash !== undefined) trashState.items = result.trash?.items ?? [];
  if (result.list) {
    setSections(result.list);
    normalizeSectionsList();
    renderSidebar();
    updateEmptyState();
    // Opens the first section when the list arrives on a device that had none.
    refreshActiveView();
  }
  updateSyncIndicator(win);
}

/** One poll. Any failure is ignored: the next poll tries again. */
export async function refreshFromCloud(win = globalThis.window) {
  if (!mayReplace(win)) return;
  const pausesBefore = pauses;
  try {
    const api = win.api;
    if (Number(api.getPendingSyncCount()) > 0) await api.syncNow();
    const { update } = await api.refreshNotes();
    // The user may have started editing (or a restore may have begun) while the check ran.
    const current = () => mayReplace(win) && pauses === pausesBefore;
    if (update && current()) await takeUpdate(win, current);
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
  // The start opened the notes from the device; the first poll asks whether the backend has newer.
  refreshFromCloud(win);
  win.setInterval(() => refreshFromCloud(win), intervalMs);
  win.document.addEventListener("visibilitychange", () => {
    if (win.document.visibilityState === "hidden") flushEditorSave();
    else flushThenPoll(win);
  });
  win.addEventListener("focus", () => flushThenPoll(win));
  win.addEventListener("online", () => {
    flushThenPoll(win);
    updateSyncIndicator(win);
  });
}
