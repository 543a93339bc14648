// The trash of two devices merged entry by entry, and what it says about deleted records.
import { contentHash } from "./content-hash.js";
import { hasOwnKey, isGrouped, isRecord, ownValue, sameJson } from "./notebook-index.js";

const listOf = (v) => (Array.isArray(v) ? v : []);
const deletedAt = (entry) => Number(entry?.deletedAt) || 0;

/**
 * Entries matched by id: { entries, orphans }. One that only one side holds was added there,
 * unless the base held it: then the other side took it out (restored it, emptied the trash or let
 * it expire), and it goes, except when the side that holds it changed it (a merge kept an edit in
 * it): then it is one of the `orphans`, for the caller to keep what it holds. One both hold but
 * that differs is taken from the side that changed it; changed on both (or without a base), the
 * other side's version stays too, under a new id. Without a base every entry stays. Newest first;
 * entries without an id are kept as they are. `base` maps an entry id to the fingerprint of the
 * entry (`trashBaseOf`), or is null.
 */
export function mergeTrashLists(local, remote, base = null, newId = null) {
  const fingerprint = (e) => contentHash(JSON.stringify(e));
  const remoteById = new Map();
  for (const e of listOf(remote)) if (typeof e?.id === "string") remoteById.set(e.id, e);
  const localIds = new Set();
  const out = [];
  const orphans = [];
  // Held by one side only: added there, or taken out on the other side.
  const single = (e) => {
    if (!base || !hasOwnKey(base, e.id)) out.push(e);
    else if (ownValue(base, e.id) !== fingerprint(e)) orphans.push(e);
  };
  for (const e of listOf(local)) {
    if (typeof e?.id !== "string") {
      out.push(e);
      continue;
    }
    localIds.add(e.id);
    const theirs = remoteById.get(e.id);
    if (!theirs) single(e);
    else if (sameJson(theirs, e)) out.push(e);
    else if (base && ownValue(base, e.id) === fingerprint(e)) out.push(theirs);
    else if (base && ownValue(base, e.id) === fingerprint(theirs)) out.push(e);
    else out.push(e, newId ? { ...theirs, id: newId("tr") } : theirs);
  }
  for (const e of listOf(remote)) {
    if (typeof e?.id !== "string") {
      if (!out.some((o) => sameJson(o, e))) out.push(e);
    } else if (!localIds.has(e.id)) single(e);
  }
  const entries = out
    .map((e, i) => [e, i])
    .sort((a, b) => deletedAt(b[0]) - deletedAt(a[0]) || a[1] - b[1])
    .map(([e]) => e);
  return { entries, orphans };
}

function remember(map, id, entry, all = null) {
  if (typeof id !== "string") return;
  const known = map.get(id);
  if (!known || deletedAt(entry) > deletedAt(known)) map.set(id, entry);
  if (all) all.set(id, [...(all.get(id) ?? []), entry]);
}

/**
 * Which trash entry holds each deleted record: `sections`, `groups` and `notes` map an id to the
 * latest entry that holds the record, itself or inside a deleted section or group; `topSections`,
 * `topGroups` and `topNotes` only entries of that record itself; `noteEntries` every entry that
 * holds a note.
 */
export function trashEvidence(entries) {
  const ev = {
    sections: new Map(),
    groups: new Map(),
    notes: new Map(),
    topSections: new Map(),
    topGroups: new Map(),
    topNotes: new Map(),
    noteEntries: new Map(),
  };
  const notesOf = (items, entry) => {
    for (const n of listOf(items)) if (isRecord(n)) remember(ev.notes, n.id, entry, ev.noteEntries);
  };
  const groupOf = (g, entry) => {
    if (!isRecord(g)) return;
    remember(ev.groups, g.id, entry);
    notesOf(g.items, entry);
  };
  for (const entry of listOf(entries)) {
    const p = entry?.payload;
    if (!isRecord(p)) continue;
    if (entry.type === "section") {
      remember(ev.sections, p.id, entry);
      remember(ev.topSections, p.id, entry);
      if (isGrouped(p)) for (const g of listOf(p.groups)) groupOf(g, entry);
      else notesOf(p.items, entry);
    } else if (entry.type === "group") {
      remember(ev.topGroups, p.id, entry);
      groupOf(p, entry);
    } else {
      remember(ev.topNotes, p.id, entry);
      remember(ev.notes, p.id, entry, ev.noteEntries);
    }
  }
  return ev;
}

export const entryTime = deletedAt;
