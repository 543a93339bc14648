// The sync chip in the sidebar and the dot in the editor header: whether every change has
// reached the backend.

import { byId } from "../widgets/dom.js";
import { onPersist } from "../state/notes.js";

const REFRESH_MS = 5000;

/**
 * The shown state from the online flag and the facade's pending count (null when the facade
 * has none): { text, state } with state one of sync-ok, sync-pending, sync-off.
 */
export function syncIndicatorState(online, count) {
  if (count === null) return { text: "Yerel kayıt", state: "sync-off" };
  if (!online)
    return { text: count > 0 ? `Çevrimdışı (${count})` : "Çevrimdışı", state: "sync-off" };
  if (count > 0) return { text: `${count} bekliyor…`, state: "sync-pending" };
  return { text: "Senkronize", state: "sync-ok" };
}

function pendingCount(api) {
  if (typeof api?.getPendingSyncCount !== "function") return null;
  try {
    const count = Number(api.getPendingSyncCount());
    return Number.isFinite(count) ? count : 0;
  } catch {
    return 0;
  }
}

export function updateSyncIndicator(win = globalThis.window) {
  const { text, state } = syncIndicatorState(win.navigator.onLine !== false, pendingCount(win.api));
  const icon = byId("sidebar-sync-icon");
  const label = byId("sidebar-sync-text");
  const dot = byId("editor-sync-dot");
  const chip = byId("sidebar-sync");
  if (icon) icon.className = `sync-icon ${state}`;
  if (label) {
    label.textContent = text;
    label.className = `sync-text ${state}`;
  }
  if (dot) {
    dot.className = `sync-dot ${state}`;
    dot.title = text;
  }
  if (chip) chip.title = `Senkronizasyon: ${text}`;
}

export function setupSyncIndicator(win = globalThis.window) {
  const update = () => updateSyncIndicator(win);
  onPersist({ after: update });
  win.addEventListener("online", update);
  win.addEventListener("offline", update);
  win.setInterval(update, REFRESH_MS);
  update();
}
