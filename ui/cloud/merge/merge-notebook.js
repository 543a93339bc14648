// Merging the notes of this device with the notes another device left in the backend, so that no
// edit is lost: sections, groups and notes are matched by id; a record changed on one side takes
// that side's version; changed on both, the later `updatedAt` wins field by field, and a note body
// changed on both sides keeps the other version as a conflict copy next to it. A record deleted on
// one side (its trash entry holds it) stays deleted unless the other side edited it after the
// deletion; an edit made before the deletion is kept in the trash entry instead. Records created
// on either side are kept. Sections and groups are ordered by `sortOrder`, then id.
import { noteParts } from "./fingerprint.js";
import { entryTime, mergeTrashLists, trashEvidence } from "./merge-trash.js";
import {
  addMissing,
  hasOwnKey,
  indexNotebook,
  isGrouped,
  isRecord,
  keyedObject,
  listKey,
  ownValue,
  sameJson,
  subtreeOf,
} from "./notebook-index.js";
import { withUniqueNoteIds } from "./unique-note-ids.js";

export const CONFLICT_SUFFIX = " (çakışma)";
const UNTITLED = "Başlıksız";
const GENERAL_GROUP = { name: "Genel", icon: "📁" };
const RECOVERY = { name: "Geri Yüklenenler", icon: "♻️", color: "#e8c34a" };

const time = (rec) => Number(rec?.updatedAt) || 0;
const laterSide = (l, r) => (time(r) > time(l) ? "r" : "l");
const order = (rec) => (typeof rec?.sortOrder === "number" ? rec.sortOrder : 0);
const byOrderThenKey = ([ka, a], [kb, b]) =>
  order(a) - order(b) || (ka < kb ? -1 : ka > kb ? 1 : 0);

function unionKeys(a, b) {
  const keys = [...a.keys()];
  for (const k of b.keys()) if (!a.has(k)) keys.push(k);
  return keys;
}

/** Which side's value a merged field takes: "l" or "r". */
function pickSide(lv, rv, bv, hasBase, later, same = sameJson) {
  if (same(lv, rv)) return "l";
  if (hasBase && same(lv, bv)) return "r";
  if (hasBase && same(rv, bv)) return "l";
  return later;
}

/** Field by field; `base` may be absent, then every differing field goes to the later record. */
function mergeFields(l, r, base, later) {
  if (sameJson(l, r)) return l;
  const [first, second] = later === "l" ? [l, r] : [r, l];
  const out = keyedObject();
  for (const k of new Set([...Object.keys(first), ...Object.keys(second)])) {
    const [lv, rv] = [ownValue(l, k), ownValue(r, k)];
    out[k] = pickSide(lv, rv, ownValue(base, k), Boolean(base), later) === "l" ? lv : rv;
  }
  return out;
}

const placeOf = (n) => `${n.section}\n${n.group ?? ""}`;
const eq = (a, b) => a === b;

/**
 * Two versions of a note, each { rec, section, group }; `fb` is its base fingerprint or absent.
 * Gives { rec, place, alt, loser } where `loser` holds what lost when both sides changed the body,
 * or both changed the other fields (a rename on each), for a conflict copy; `alt` is the other
 * side's place.
 */
function mergeNote(l, r, fb, parts) {
  const samePlace = placeOf(l) === placeOf(r);
  if (l.rec === r.rec && samePlace) return { rec: l.rec, place: l, alt: null, loser: null };
  const later = laterSide(l.rec, r.rec);
  const [lRest, lBody] = parts(l.rec);
  const [rRest, rBody] = parts(r.rec);
  if (lRest === rRest && lBody === rBody && time(l.rec) === time(r.rec) && samePlace)
    return { rec: l.rec, place: l, alt: null, loser: null };
  const hasBase = Boolean(fb);
  const restSide = pickSide(lRest, rRest, fb?.[0], hasBase, later, eq);
  const bodySide = pickSide(lBody, rBody, fb?.[1], hasBase, later, eq);
  const basePlace = fb ? `${fb[2]}\n${fb[3] ?? ""}` : null;
  const placeSide = pickSide(placeOf(l), placeOf(r), basePlace, hasBase, later, eq);
  const side = { l, r };
  const other = (s) => (s === "l" ? "r" : "l");
  // A side whose record is older than the version both last agreed on, or than the other side's
  // still as agreed, brought an older version back (a restore from the trash): it wins as a
  // change, and the newer one stays as a copy.
  const asAgreed = (s) =>
    Boolean(fb) &&
    (s === "l" ? lRest : rRest) === fb[0] &&
    (s === "l" ? lBody : rBody) === fb[1] &&
    placeOf(side[s]) === `${fb[2]}\n${fb[3] ?? ""}`;
  const olderWins = (s) =>
    (Number.isFinite(fb?.[4]) && time(side[s].rec) < fb[4]) ||
    (asAgreed(other(s)) && time(side[s].rec) < time(side[other(s)].rec));
  const bothBodies =
    lBody !== rBody && (!fb || (lBody !== fb[1] && rBody !== fb[1]) || olderWins(bodySide));
  const bothRests =
    lRest !== rRest && (!fb || (lRest !== fb[0] && rRest !== fb[0]) || olderWins(restSide));

  const restRec = side[restSide].rec;
  const bodyRec = side[bodySide].rec;
  const latest = Math.max(time(l.rec), time(r.rec));
  let rec = restRec;
  if (restSide !== bodySide || time(restRec) !== latest) {
    rec = { ...restRec };
    if ("content" in bodyRec || "content" in rec) rec.content = bodyRec.content;
    if (typeof l.rec.updatedAt === "number" || typeof r.rec.updatedAt === "number")
      rec.updatedAt = latest;
  }
  const bodyLoser = bothBodies ? side[other(bodySide)].rec : null;
  const restLoser = bothRests ? side[other(restSide)].rec : null;
  // Each side lost one of the two: the copy holds both lost parts.
  const loser =
    bodyLoser && restLoser && bodyLoser !== restLoser
      ? { ...restLoser, content: bodyLoser.content }
      : (bodyLoser ?? restLoser);
  return { rec, place: side[placeSide], alt: side[other(placeSide)], loser };
}

/** The conflict copy of a note's losing version: a new note, its title marked. */
function conflictCopy(loser, newId) {
  return markedCopy(loser, newId("i"));
}

const markedCopy = (rec, id) => ({
  ...rec,
  id,
  title: `${rec.title || UNTITLED}${CONFLICT_SUFFIX}`,
});

/** Each list's notes in merged order: this device's order, the other side's additions after their predecessor. */
function mergedOrder(assigned, localOrder, remoteOrder) {
  const lo = (localOrder ?? []).filter((k) => assigned.has(k));
  const inLocal = new Set(lo);
  const before = [];
  const after = new Map();
  let anchor = null;
  for (const k of remoteOrder ?? []) {
    if (!assigned.has(k)) continue;
    if (inLocal.has(k)) {
      anchor = k;
      continue;
    }
    if (anchor === null) before.push(k);
    else {
      if (!after.has(anchor)) after.set(anchor, []);
      after.get(anchor).push(k);
    }
  }
  const out = [...before];
  for (const k of lo) out.push(k, ...(after.get(k) ?? []));
  const placed = new Set(out);
  for (const k of assigned) if (!placed.has(k)) out.push(k);
  return out;
}

/**
 * local, remote: the two notes lists (`sections` fields); localTrash, remoteTrash: the two trash
 * lists; base: `baseOf` of the lists both sides last agreed on, or null when unknown; now and
 * newId(prefix) for the records the merge makes (conflict copies, a general group, the recovery
 * section, trash entries for losing versions); parts: `noteParts` or a cached one.
 * Gives { sections, trash, report } with report { copies, kept, deleted }. The inputs are not
 * changed; unchanged records are shared with them.
 */
export function mergeNotebooks({
  local,
  remote,
  base = null,
  localTrash = [],
  remoteTrash = [],
  now = Date.now(),
  newId,
  parts = noteParts,
}) {
  const baseParts = (id) => ownValue(base?.notes, id);
  const L = indexNotebook(withUniqueNoteIds(local, parts, markedCopy, baseParts));
  const R = indexNotebook(withUniqueNoteIds(remote, parts, markedCopy, baseParts));
  const sides = { l: L, r: R };
  const other = (s) => (s === "l" ? "r" : "l");
  const { entries: trash, orphans } = mergeTrashLists(
    localTrash,
    remoteTrash,
    base?.trash ?? null,
    newId,
  );
  const ev = trashEvidence(trash);
  const report = { copies: 0, kept: 0, deleted: 0 };
  // Entries of records kept after all: they leave the trash.
  const dropped = new Set();

  const known = (kind, key, entry) =>
    base ? hasOwnKey(base[kind], key) : Boolean(entry && payloadIndex(entry)[kind].has(key));
  const changedFromBase = (kind, key, e) => {
    if (kind === "sections") return !sameJson(e.head, ownValue(base.sections, key));
    if (kind === "groups") {
      const [section, head] = ownValue(base.groups, key);
      return section !== e.section || !sameJson(e.head, head);
    }
    const [rest, body, section, group] = ownValue(base.notes, key);
    const [r, b] = parts(e.rec);
    return r !== rest || b !== body || section !== e.section || (group ?? null) !== e.group;
  };
  const changedSince = (kind, key, e, entry) =>
    base
      ? changedFromBase(kind, key, e)
      : !sameJson(e.rec, payloadIndex(entry)[kind].get(key)?.rec);
  // A deleted section or group stays deleted unless something in it was created on the side that
  // kept it, or edited there after the deletion (with no trash entry: edited at all).
  const worthKeeping = (records, entry) =>
    records.some(([kind, key, e]) => {
      if (!known(kind, key, entry)) return true;
      return changedSince(kind, key, e, entry) && (!entry || time(e.rec) > entryTime(entry));
    });

  // Sections.
  const sections = new Map();
  const deletedSections = new Map();
  for (const key of unionKeys(L.sections, R.sections)) {
    let l = L.sections.get(key);
    let r = R.sections.get(key);
    if (!l || !r) {
      const side = l ? "l" : "r";
      const entry = ev.topSections.get(key) ?? null;
      if (base ? hasOwnKey(base.sections, key) : entry) {
        if (!worthKeeping(subtreeOf(sides[side], key), entry)) {
          deletedSections.set(key, { entry, side });
          report.deleted += 1;
          continue;
        }
        report.kept += 1;
        if (entry) {
          addMissing(sides[other(side)], entry.payload);
          dropped.add(entry);
        }
        l = L.sections.get(key);
        r = R.sections.get(key);
      }
    }
    const head =
      l && r
        ? mergeFields(l.head, r.head, ownValue(base?.sections, key), laterSide(l.rec, r.rec))
        : (l ?? r).head;
    sections.set(key, head);
  }

  // Groups.
  const groups = new Map();
  const deletedGroups = new Map();
  for (const key of unionKeys(L.groups, R.groups)) {
    let l = L.groups.get(key);
    let r = R.groups.get(key);
    if (!l || !r) {
      const side = l ? "l" : "r";
      const k = l ?? r;
      if (deletedSections.get(k.section)?.side === side) continue;
      const entry = ev.topGroups.get(key) ?? null;
      if (base ? hasOwnKey(base.groups, key) : ev.groups.has(key)) {
        if (!worthKeeping(subtreeOf(sides[side], k.section, key), entry)) {
          deletedGroups.set(key, { entry, side, section: k.section });
          report.deleted += 1;
          continue;
        }
        report.kept += 1;
        if (entry) {
          addMissing(sides[other(side)], groupWrapper(k.section, entry.payload), false);
          dropped.add(entry);
        }
        l = L.groups.get(key);
        r = R.groups.get(key);
      }
    }
    if (l && r) {
      const later = laterSide(l.rec, r.rec);
      const b = ownValue(base?.groups, key);
      const sectionSide = pickSide(l.section, r.section, b?.[0], Boolean(b), later, eq);
      groups.set(key, {
        head: mergeFields(l.head, r.head, b?.[1], later),
        section: sectionSide === "l" ? l.section : r.section,
        alt: sectionSide === "l" ? r.section : l.section,
      });
    } else {
      const k = l ?? r;
      groups.set(key, { head: k.head, section: k.section, alt: null });
    }
  }

  // Notes.
  const notes = new Map();
  const copiesAfter = new Map();
  const editedEntries = new Map();
  const editable = (entry) => {
    if (!editedEntries.has(entry)) editedEntries.set(entry, JSON.parse(JSON.stringify(entry)));
    return editedEntries.get(entry);
  };
  const extraEntries = [];
  const addCopy = (key, loser, place) => {
    const copy = conflictCopy(loser, newId);
    copiesAfter.set(key, [...(copiesAfter.get(key) ?? []), copy.id]);
    notes.set(copy.id, { rec: copy, place, alt: null });
    report.copies += 1;
  };
  for (const key of unionKeys(L.notes, R.notes)) {
    const l = L.notes.get(key);
    const r = R.notes.get(key);
    if (l && r) {
      const m = mergeNote(l, r, ownValue(base?.notes, key), parts);
      notes.set(key, { rec: m.rec, place: m.place, alt: m.alt });
      if (m.loser) addCopy(key, m.loser, m.place);
      continue;
    }
    const side = l ? "l" : "r";
    const k = l ?? r;
    // Inside a section or group that stays deleted: it goes with it (see the trash copies below).
    if (deletedSections.get(k.section)?.side === side || deletedGroups.get(k.group)?.side === side)
      continue;
    // The deletion that explains the note's absence: the latest entry holding it whose own record
    // did not come back (a group kept alive brings its notes back, unless a note entry of their
    // own deleted them).
    const holders = (ev.noteEntries.get(key) ?? []).filter((e) => !dropped.has(e));
    const entry = holders.reduce((a, e) => (!a || entryTime(e) > entryTime(a) ? e : a), null);
    if (!(base ? hasOwnKey(base.notes, key) : entry)) {
      notes.set(key, { rec: k.rec, place: k, alt: null });
      continue;
    }
    const changed = changedSince("notes", key, k, entry);
    if (changed && (!entry || time(k.rec) > entryTime(entry))) {
      // Brought back by the later change, with what the deleting side had done to it before the
      // deletion: field by field against the base, a conflict copy where both changed the body.
      const deleted = entry ? payloadIndex(entry).notes.get(key)?.rec : null;
      const m =
        deleted && deleted !== k.rec
          ? mergeNote({ ...k, rec: deleted }, k, ownValue(base?.notes, key), parts)
          : null;
      notes.set(key, { rec: m?.rec ?? k.rec, place: k, alt: null });
      if (m?.loser) addCopy(key, m.loser, k);
      report.kept += 1;
      // A deleted section or group keeps its entry, without this note.
      if (entry?.type === "section" || entry?.type === "group") editable(entry);
      else if (entry) dropped.add(entry);
      continue;
    }
    report.deleted += 1;
    if (changed && entry) {
      const copy = editable(entry);
      const loser = keepEditInEntry(copy, key, k.rec, ownValue(base?.notes, key), parts);
      if (loser) {
        extraEntries.push(loserEntry(copy, key, conflictCopy(loser, newId), newId));
        report.copies += 1;
      }
    }
  }

  // An entry taken out of the trash on one side (the note restored) that the other side changed:
  // the version it holds stays, beside the restored note when that differs, else in the trash.
  for (const entry of orphans) {
    const live = entry.type !== "section" && entry.type !== "group" && notes.get(entry.payload?.id);
    if (!live) trash.push(entry);
    else if (parts(live.rec).some((part, i) => part !== parts(entry.payload)[i]))
      addCopy(entry.payload.id, entry.payload, live.place);
  }

  // A section or group that stays deleted keeps, in its trash entry, what the other side changed
  // in it before the deletion.
  const inner = (mine, theirs) =>
    mergeNotebooks({ local: mine, remote: theirs, base, now, newId, parts }).sections;
  // A note the keeping side moved out before the deletion is no deletion of it: the entry keeps it.
  const withMovedOut = (theirs, payload, index) => {
    const held = new Set(indexNotebook([theirs]).notes.keys());
    const moved = [...indexNotebook([payload]).notes].filter(
      ([k]) => !held.has(k) && index.notes.has(k),
    );
    if (!moved.length) return theirs;
    const out = { ...theirs };
    if (isGrouped(out) && Array.isArray(out.groups) && out.groups.length) {
      out.groups = [...out.groups];
      out.groups[0] = { ...out.groups[0], items: [...(out.groups[0].items ?? [])] };
      out.groups[0].items.push(...moved.map(([, n]) => n.rec));
    } else out.items = [...(out.items ?? []), ...moved.map(([, n]) => n.rec)];
    return out;
  };
  for (const [key, { entry, side }] of deletedSections) {
    if (
      !entry ||
      !subtreeOf(sides[side], key).some(([kind, k, e]) => changedSince(kind, k, e, entry))
    )
      continue;
    const copy = editable(entry);
    const theirs = withMovedOut(sides[side].sections.get(key).rec, copy.payload, sides[side]);
    copy.payload = inner([copy.payload], [theirs])[0] ?? copy.payload;
  }
  for (const [key, { entry, side, section }] of deletedGroups) {
    if (
      !entry ||
      !subtreeOf(sides[side], section, key).some(([kind, k, e]) => changedSince(kind, k, e, entry))
    )
      continue;
    const copy = editable(entry);
    const mine = groupWrapper(section, copy.payload);
    const theirs = withMovedOut(
      groupWrapper(section, sides[side].groups.get(key).rec),
      mine,
      sides[side],
    );
    const merged = inner([mine], [theirs])[0];
    copy.payload = merged?.groups?.find((g) => g.id === copy.payload.id) ?? copy.payload;
  }

  // A section or group kept after all leaves the trash; a note its entry holds in another version
  // than the one that lives on, with an edit in it, is merged into that one.
  for (const entry of dropped) {
    if (entry.type !== "section" && entry.type !== "group") continue;
    for (const [key, held] of payloadIndex(entry).notes) {
      const live = notes.get(key);
      if (!live || live.rec === held.rec) continue;
      const [rest, body] = parts(held.rec);
      const [liveRest, liveBody] = parts(live.rec);
      const fb = ownValue(base?.notes, key);
      if ((rest === liveRest && body === liveBody) || (fb && rest === fb[0] && body === fb[1]))
        continue;
      const at = { section: live.place.section, group: live.place.group };
      const m = mergeNote({ rec: held.rec, ...at }, { rec: live.rec, ...at }, fb, parts);
      notes.set(key, { ...live, rec: m.rec });
      if (m.loser) addCopy(key, m.loser, live.place);
    }
  }

  const tree = buildTree({ sections, groups, notes, copiesAfter, L, R, now, newId });
  const live = liveIds(tree);
  const finalTrash = [];
  for (const entry of [...trash, ...extraEntries]) {
    if (dropped.has(entry)) continue;
    finalTrash.push(
      editedEntries.has(entry) ? withoutLiveNotes(editedEntries.get(entry), live) : entry,
    );
  }
  finalTrash.sort((a, b) => entryTime(b) - entryTime(a));
  return { sections: tree, trash: finalTrash, report };
}

/**
 * The trash entry of a deleted note's losing version: a note entry, where the entry it comes from
 * may be one of a whole section or group.
 */
function loserEntry(entry, key, payload, newId) {
  const own = { ...entry, id: newId("tr"), type: "item", payload, index: -1 };
  if (entry.type === "section") {
    const holder = (entry.payload?.groups ?? []).find((g) =>
      (g?.items ?? []).some((n) => n?.id === key),
    );
    return { ...own, sectionId: entry.payload?.id ?? null, groupId: holder?.id ?? null };
  }
  if (entry.type === "group") return { ...own, groupId: entry.payload?.id ?? null };
  return own;
}

/** A grouped section holding one group, for merging or indexing a group on its own. */
function groupWrapper(sectionKey, group) {
  return { id: sectionKey, structure: "grouped", groups: [group] };
}

const payloadIndexes = new WeakMap();
function payloadIndex(entry) {
  let index = payloadIndexes.get(entry);
  if (!index) {
    const p = entry.payload;
    if (entry.type === "section") index = indexNotebook([p]);
    else if (entry.type === "group")
      index = indexNotebook([groupWrapper(entry.sectionId ?? "", p)]);
    else index = indexNotebook([{ id: entry.sectionId ?? "", items: [p] }]);
    payloadIndexes.set(entry, index);
  }
  return index;
}

/**
 * Puts what the other side changed in a deleted note into its trash entry (`entry` is an editable
 * copy). Gives the losing version when both changed its body, else null.
 */
function keepEditInEntry(entry, key, theirs, fb, parts) {
  const holder = { rec: null };
  const lists = [];
  const p = entry.payload;
  if (entry.type === "section") {
    if (isGrouped(p)) for (const g of p.groups ?? []) lists.push(g.items);
    else lists.push(p.items);
  } else if (entry.type === "group") lists.push(p.items);
  for (const list of lists) {
    const i = Array.isArray(list) ? list.findIndex((n) => isRecord(n) && n.id === key) : -1;
    if (i >= 0) {
      holder.rec = list[i];
      holder.set = (rec) => (list[i] = rec);
    }
  }
  if (entry.type !== "section" && entry.type !== "group") {
    holder.rec = p;
    holder.set = (rec) => (entry.payload = rec);
  }
  if (!holder.rec) return null;
  // Both at the place both last agreed on: only the fields count here, and a version still as
  // agreed is told from one brought back from longer ago.
  const at = fb ? { section: fb[2], group: fb[3] ?? null } : { section: "", group: null };
  const m = mergeNote({ rec: holder.rec, ...at }, { rec: theirs, ...at }, fb, parts);
  holder.set(m.rec);
  return m.loser;
}

function liveIds(tree) {
  const live = { sections: new Set(), groups: new Set(), notes: new Map() };
  for (const s of tree) {
    live.sections.add(s.id);
    for (const g of s.groups ?? []) {
      live.groups.add(g.id);
      for (const n of g.items) live.notes.set(n.id, n);
    }
    for (const n of s.items ?? []) live.notes.set(n.id, n);
  }
  return live;
}

/**
 * A changed trash entry of a section or group without the notes that live on elsewhere as they are
 * in it; a copy there with another title or text stays, or restoring an older version elsewhere
 * would take the newer one out of reach.
 */
function withoutLiveNotes(entry, live) {
  const livesOn = (n) => {
    const there = live.notes.get(n?.id);
    return there !== undefined && there.title === n.title && sameJson(there.content, n.content);
  };
  const keep = (items) => (items ?? []).filter((n) => !livesOn(n));
  const p = entry.payload;
  if (entry.type === "section" && isGrouped(p))
    for (const g of p.groups ?? []) g.items = keep(g.items);
  else if (entry.type === "section" || entry.type === "group") p.items = keep(p.items);
  return entry;
}

const withoutEmpty = (rec) => {
  for (const k of Object.keys(rec)) if (rec[k] === undefined) delete rec[k];
  return rec;
};

function buildTree({ sections, groups, notes, copiesAfter, L, R, now, newId }) {
  const sectionList = [...sections].sort(byOrderThenKey);
  const groupsOf = new Map();
  for (const [key, g] of [...groups].sort(([ka, a], [kb, b]) =>
    byOrderThenKey([ka, a.head], [kb, b.head]),
  )) {
    if (!sections.has(g.section)) continue;
    if (!groupsOf.has(g.section)) groupsOf.set(g.section, []);
    groupsOf.get(g.section).push(key);
  }
  const grouped = (key) => isGrouped(sections.get(key));
  const general = new Map();
  const resolve = (place) => {
    if (!place || !sections.has(place.section)) return null;
    if (!grouped(place.section)) return listKey(place.section, null);
    if (place.group !== null && groupsOf.get(place.section)?.includes(place.group))
      return listKey(place.section, place.group);
    return generalList(place.section);
  };
  // Notes without a group in a grouped section go into its first group, or a new "Genel".
  const generalList = (sectionKey) => {
    const first = groupsOf.get(sectionKey)?.[0];
    if (first !== undefined) return listKey(sectionKey, first);
    if (!general.has(sectionKey)) {
      const id = newId("g");
      general.set(sectionKey, id);
      groups.set(id, {
        head: {
          id,
          name: GENERAL_GROUP.name,
          icon: GENERAL_GROUP.icon,
          items: undefined,
          sortOrder: 0,
          createdAt: now,
          updatedAt: now,
        },
        section: sectionKey,
      });
      groupsOf.set(sectionKey, [id]);
    }
    return listKey(sectionKey, general.get(sectionKey));
  };
  let recovery = sectionList.find(([, head]) => head.recovery === true)?.[0] ?? null;
  const recoveryList = () => {
    if (recovery === null) {
      recovery = newId("s");
      const top = sectionList.reduce((m, [, h]) => Math.max(m, order(h)), -1);
      const head = {
        id: recovery,
        name: RECOVERY.name,
        structure: "flat",
        type: "list",
        icon: RECOVERY.icon,
        color: RECOVERY.color,
        sortOrder: top + 1,
        hidden: false,
        recovery: true,
        items: undefined,
        createdAt: now,
        updatedAt: now,
      };
      sections.set(recovery, head);
      sectionList.push([recovery, head]);
    }
    return resolve({ section: recovery, group: null });
  };

  const assigned = new Map();
  const copyKeys = new Set([...copiesAfter.values()].flat());
  for (const [key, n] of notes) {
    if (copyKeys.has(key)) continue;
    const list = resolve(n.place) ?? resolve(n.alt) ?? recoveryList();
    if (!assigned.has(list)) assigned.set(list, new Set());
    assigned.get(list).add(key);
  }
  const itemsOf = (list) => {
    const keys = mergedOrder(assigned.get(list) ?? new Set(), L.lists.get(list), R.lists.get(list));
    const out = [];
    for (const k of keys) {
      out.push(notes.get(k).rec);
      for (const c of copiesAfter.get(k) ?? []) out.push(notes.get(c).rec);
    }
    return out;
  };

  return sectionList.map(([key, head]) => {
    if (!grouped(key)) {
      const items = itemsOf(listKey(key, null));
      return withoutEmpty(items.length || "items" in head ? { ...head, items } : { ...head });
    }
    const list = (groupsOf.get(key) ?? []).map((g) =>
      withoutEmpty({ ...groups.get(g).head, items: itemsOf(listKey(key, g)) }),
    );
    return withoutEmpty({ ...head, groups: list });
  });
}
