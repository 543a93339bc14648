// The sync chip in the sidebar and the dot in the editor header: whether every change has
// reached the backend.

import { byId } from "../widgets/dom.js";
import { onPersist } from "../state/notes.js";
import { t } from "../widgets/interface-text.js";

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
  const shown = syncIndicatorState(win.navigator.onLine !== false, pendingCount(win.api));
  // In the interface language already, so that the page translator has nothing to rewrite after
  // every save.
  const text = t(shown.text);
  const state = shown.state;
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
  if (chip) chip.title = t(`Senkronizasyon: ${shown.text}`);
}

export function setupSyncIndicator(win = globalThis.window) {
  const update = () => updateSyncIndicator(win);
  onPersist({ after: update });
  win.addEventListener("online", update);
  win.addEventListener("offline", update);
  win.setInterval(update, REFRESH_MS);
  update();
}
