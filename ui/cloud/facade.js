// The storage facade `api`: every stored value and every host command goes through it.
import { createHostWrappers } from "./host-wrappers.js";

export function createFacade({ sync, flush, book, vault, active, native, win }) {
  return {
    load: (key) => sync.load(key),
    save: (key, value) => sync.save(key, value),
    saveLocal: (key, value) => sync.saveLocal(key, value),
    // Images stay inline in the note content.
    saveImage: async (dataUrl) => ({ ok: true, dataUrl }),
    getPendingSyncCount: () => book.getDirtyKeys().length,
    syncNow: () => flush.syncDirtyKeys(),
    getConflicts: () => book.getConflictLog(),
    clearConflicts() {
      book.clearConflictLog();
      return { ok: true };
    },
    clearLocalCache: () => sync.clearLocalCache(),
    platform: typeof native?.googleSignIn === "function" ? "desktop" : "web",
    getActiveUid: () => active.get(),
    getActiveEmail: () => vault.activeEmail(),
    ...createHostWrappers({ native, win }),
  };
}
