// The notes engine's requests about the version history, and what the engine tells it. The
// engine hands over `current(args)`: the account's notes and trash values as they stand now.
import { createHistory } from "./history.js";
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
 * device copy, and its requests (`ops`). Without `db` (history-db.js) there is no history and
 * all of it does nothing.
 */
export function createEngineHistory(db, current) {
  if (!db) return { record: () => {}, drop: async () => {}, ops: {} };
  const history = createHistory({
    db,
    liveIds: async (ns) => liveIdsOf(await current({ ns })),
  });
  return {
    record(ns, before, after, reason) {
      history.recordVersions(ns, before, after, reason).catch(() => {});
    },
    drop: (ns) => history.dropAccount(ns).catch(() => {}),
    ops: createHistoryOps(history, current),
  };
}
