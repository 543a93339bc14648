// Notes deleted for good take their version history with them: the trash's entries that leave it
// without coming back (emptied, or past their 30 days) name the notes whose history goes.

import { notesOfEntry } from "./history-rules.js";

const listOf = (v) => (Array.isArray(v) ? v : []);

/** The ids of every note a trash entry holds: itself, a group's notes, a section's notes. */
export const noteIdsOfEntries = (entries) =>
  listOf(entries).flatMap((e) => notesOfEntry(e).map((n) => n.id));

/** Asks the device to drop the history of the entries' notes; notes still held keep theirs. */
export function purgeHistoryOf(entries, api = globalThis.api) {
  const ids = noteIdsOfEntries(entries);
  if (ids.length === 0 || typeof api?.purgeHistory !== "function") return Promise.resolve();
  return api.purgeHistory(ids).catch((e) => console.warn("[history]", e?.message ?? e));
}
