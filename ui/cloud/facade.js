// The storage facade `api`: every stored value goes through it, and with `hostCommands` (the
// host's commands and their browser fallbacks, made by the page) every host command too.

export function createFacade({
  sync,
  flush,
  book,
  vault,
  active,
  native,
  hostCommands = {},
  shares = {},
}) {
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
    ...shares,
    ...hostCommands,
  };
}
