// The page's side of the version history: requests to the notes engine in the persistence worker,
// for the account of this window. Offered on the storage facade `api`.
import { backupScope } from "./history-backup.js";

/** `channel`: the line to the notes engine; `context()` the account's namespace and bookkeeping. */
export function createHistoryClient({ channel, scope, context }) {
  async function call(type, args) {
    await scope.ready();
    return channel.request(type, { ...context(), ...args });
  }
  return {
    /** The versions of a note, newest first: { id, at, reason, title, words, added, removed }. */
    noteHistory: async (noteId) => (await call("historyList", { noteId })).versions,
    /** One version with its `title` and `content`, or null. */
    noteVersion: async (versionId) => (await call("historyVersion", { versionId })).version,
    /**
     * Records the note as the device holds it now (`reason` "close" or "restore"); resolves to
     * whether a version was added (none when its newest version holds the same text).
     */
    recordNoteVersion: async (noteId, reason) =>
      (await call("historyRecord", { noteId, reason })).recorded,
    /**
     * The "history" member of a manual backup of `sections` (history-backup.js), made by the
     * engine from the device's history: null when there is nothing to carry.
     */
    backupHistory: async (sections) => (await call("historyBackup", backupScope(sections))).member,
    /**
     * Adds a backup's "history" member for the notes a merging restore brought; `renamed` maps
     * their ids in the backup to their ids now. Resolves to the number of versions added.
     */
    restoreHistory: async (member, renamed) =>
      (await call("historyRestore", { member, renamed: [...renamed] })).added,
    /** Removes the history of notes deleted for good. */
    purgeHistory: async (ids) => (await call("historyPurge", { ids })).purged,
  };
}
