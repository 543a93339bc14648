// The storage facade `api`: every stored value goes through it, and with `hostCommands` (the
// host's commands and their browser fallbacks, made by the page) every host command too.

export function createFacade({
  sync,
  notes,
  flush,
  book,
  vault,
  active,
  native,
  hostCommands = {},
  shares = {},
  history = {},
}) {
  return {
    load: (key) => sync.load(key),
    save: (key, value) => sync.save(key, value),
    saveLocal: (key, value) => sync.saveLocal(key, value),
    // The workspace's notes list, handed over and brought up to date by what changed
    // (notes-client.js).
    prepareNotes: () => notes.prepare(),
    openNotes: (options) => notes.openList(options),
    saveNotes: (list) => notes.saveList(list),
    saveNotesLocal: (list) => notes.saveListLocal(list),
    refreshNotes: () => notes.refresh(),
    takeNotesUpdate: (list, options) => notes.takeUpdate(list, options),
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
    // The notes' version history (history/history-client.js).
    ...history,
    ...hostCommands,
    // A backup written by the browser takes its file from the notes' own copy (notes-client.js),
    // history included; one the host writes takes the history's member from `historyOf`.
    ...(hostCommands.exportBackup && {
      exportBackup: (payload) =>
        hostCommands.exportBackup(payload, {
          addressOf: (p, lifeMs) => notes.backupFile(p, lifeMs),
          historyOf: history.backupHistory,
        }),
    }),
  };
}
