// Notes deleted for good take their version history with them: the trash's entries that leave it
// without coming back (emptied, or past their 30 days) name the notes whose history goes.

import { noteListsOf } from "../rules/notes-rules.js";

const listOf = (v) => (Array.isArray(v) ? v : []);

/** The ids of every note a trash entry holds: itself, a group's notes, a section's notes. */
export function noteIdsOfEntries(entries) {
  const ids = [];
  const add = (items) => {
    for (const n of listOf(items)) if (typeof n?.id === "string") ids.push(n.id);
  };
  for (const e of listOf(entries)) {
    const p = e?.payload;
    if (e?.type === "section") for (const items of noteListsOf(p)) add(items);
    else if (e?.type === "group") add(p?.items);
    else add([p]);
  }
  return ids;
}

/** Asks the device to drop the history of the entries' notes; notes still held keep theirs. */
export function purgeHistoryOf(entries, api = globalThis.api) {
  const ids = noteIdsOfEntries(entries);
  if (ids.length === 0 || typeof api?.purgeHistory !== "function") return Promise.resolve();
  return api.purgeHistory(ids).catch((e) => console.warn("[history]", e?.message ?? e));
}
