// The notes engine's requests about the version history, and what the engine tells it. The
// engine hands over `current(args)`: the account's notes and trash values as they stand now.
import { createHistory } from "./history.js";
import { backupScope, memberBudget } from "./history-backup.js";
import { notesOf, trashNotesOf } from "./history-rules.js";

/** A note of the account, in its notes or else in its trash; null when it has neither. */
function findNote(values, noteId) {
  return notesOf(values.sections).get(noteId) ?? trashNotesOf(values.trash).get(noteId) ?? null;
}

/** Ids of every note the account holds, in its notes and its trash. */
export function liveIdsOf(values) {
  return new Set([...notesOf(values.sections).keys(), ...trashNotesOf(values.trash).keys()]);
}

/** The engine's request handlers: `history` (history.js), `current(args)` as above. */
function createHistoryOps(history, current) {
  return {
    /** { versions } of a note, newest first, without their bodies. */
    async historyList({ ns, noteId }) {
      return { versions: await history.list(ns, noteId) };
    },
    /** { version } whole (title and content), or null. */
    async historyVersion({ ns, versionId }) {
      return { version: await history.version(ns, versionId) };
    },
    /**
     * Records the note as the device holds it now, unless its newest version holds the same
     * text: the editor closed it ("close"), or a restore is about to replace it ("restore").
     */
    async historyRecord(args) {
      const note = findNote(await current(args), args.noteId);
      const meta = note ? await history.recordNote(args.ns, note, args.reason) : null;
      return { recorded: Boolean(meta) };
    },
    /**
     * { member }: the manual backup's "history" member for the notes `noteIds` that take about
     * `notesBytes` of the file (history-backup.js), or null.
     */
    async historyBackup({ ns, noteIds, notesBytes }) {
      const ids = new Set(Array.isArray(noteIds) ? noteIds : []);
      return { member: await history.backupMember(ns, ids, memberBudget(notesBytes)) };
    },
    /**
     * { added }: the versions of a backup's "history" member for the notes a merging restore
     * brought, `renamed` their [id in the backup, id now] pairs.
     */
    async historyRestore({ ns, member, renamed }) {
      const pairs = Array.isArray(renamed) ? renamed.filter(Array.isArray) : [];
      return { added: await history.restoreMember(ns, member, new Map(pairs)) };
    },
    /** Removes the history of notes deleted for good; a note the account still holds keeps it. */
    async historyPurge(args) {
      const live = liveIdsOf(await current(args));
      const ids = (Array.isArray(args.ids) ? args.ids : []).filter((id) => !live.has(id));
      await history.purge(args.ns, ids);
      return { purged: ids.length };
    },
  };
}

/**
 * What the notes engine holds of the history: `record(ns, before, after, reason)` where it applies
 * a change of an account's notes (never waited for), `drop(ns)` where it forgets an account's
 * device copy, `backupMember(ns, sections)` for a manual backup's file of those notes (null for
 * none), and its requests (`ops`). Without `db` (history-db.js) there is no history and all of it
 * does nothing.
 */
export function createEngineHistory(db, current) {
  if (!db)
    return { record: () => {}, drop: async () => {}, backupMember: async () => null, ops: {} };
  const history = createHistory({
    db,
    liveIds: async (ns) => liveIdsOf(await current({ ns })),
  });
  return {
    record(ns, before, after, reason) {
      history.recordVersions(ns, before, after, reason).catch(() => {});
    },
    drop: (ns) => history.dropAccount(ns).catch(() => {}),
    // A backup that cannot read the history is still written, without it.
    async backupMember(ns, sections) {
      const { noteIds, notesBytes } = backupScope(sections);
      return history.backupMember(ns, new Set(noteIds), memberBudget(notesBytes)).catch(() => null);
    },
    ops: createHistoryOps(history, current),
  };
}
