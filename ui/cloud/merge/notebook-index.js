// The records of a notes list by key, with where each one lives: sections, their groups, and the
// notes with their section and group. Keys are the records' ids; a record without a usable id, or
// a second record with an id already seen, gets a derived key so that no record is lost to the
// look-up.
import { contentHash } from "./content-hash.js";

export const isRecord = (v) => v !== null && typeof v === "object" && !Array.isArray(v);

// Ids are data: a note may well be called `toString` or `__proto__`, so a plain object keyed by
// id is read only through its own members, and made without a prototype.
export const hasOwnKey = (o, key) => o !== null && o !== undefined && Object.hasOwn(o, key);
export const ownValue = (o, key) => (hasOwnKey(o, key) ? o[key] : undefined);
export const keyedObject = () => Object.create(null);
export const isGrouped = (section) => section?.structure === "grouped";
const listOf = (v) => (Array.isArray(v) ? v : []);

/**
 * The record without its child lists. The child list's key stays in place with no value, so a
 * record rebuilt from the head keeps its fields in their stored order.
 */
export function headOf(record, children) {
  const head = keyedObject();
  for (const key of Object.keys(record))
    head[key] = children.includes(key) ? undefined : record[key];
  return head;
}
export const sectionHead = (section) => headOf(section, ["items", "groups"]);
export const groupHead = (group) => headOf(group, ["items"]);

/**
 * Two values with the same JSON text (fields without a value do not count). The values are walked
 * side by side rather than written out: notes held by both sides are often the very same objects,
 * and writing out whole notebooks and notes to compare them took most of a merge's time.
 */
export function sameJson(a, b) {
  if (a === b) return true;
  // JSON writes nothing for these, and a text for anything else.
  if (skipped(a) || skipped(b)) return skipped(a) && skipped(b);
  const inA = jsonForm(a);
  const inB = jsonForm(b);
  if (inA === WRITTEN || inB === WRITTEN) return JSON.stringify(a) === JSON.stringify(b);
  if (inA !== inB) return false;
  if (inA === "array") {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; i += 1) {
      const x = inArray(a[i]);
      const y = inArray(b[i]);
      if (x !== y && !sameJson(x, y)) return false;
    }
    return true;
  }
  if (inA === "object") {
    const keysA = writtenKeys(a);
    const keysB = writtenKeys(b);
    if (keysA.length !== keysB.length) return false;
    for (let i = 0; i < keysA.length; i += 1) {
      if (keysA[i] !== keysB[i]) return false;
      const x = a[keysA[i]];
      const y = b[keysB[i]];
      if (x !== y && !sameJson(x, y)) return false;
    }
    return true;
  }
  return jsonScalar(a) === jsonScalar(b);
}

// A value whose JSON text is left to JSON.stringify: one with a toJSON method (a Date), or one
// that is neither a plain array, a plain object nor a scalar.
const WRITTEN = "written";

function jsonForm(v) {
  if (typeof v === "bigint") return WRITTEN;
  if (v === null || typeof v !== "object") return "scalar";
  if (typeof v.toJSON === "function") return WRITTEN;
  if (Array.isArray(v)) return "array";
  const proto = Object.getPrototypeOf(v);
  return proto === Object.prototype || proto === null ? "object" : WRITTEN;
}

const skipped = (v) => v === undefined || typeof v === "function" || typeof v === "symbol";
/** An array entry as JSON writes it: null for what it leaves out of objects. */
const inArray = (v) => (skipped(v) ? null : v);
/** The keys JSON writes for a plain object, in its order. */
const writtenKeys = (o) => Object.keys(o).filter((k) => !skipped(o[k]));
/** A scalar as JSON reads it back: numbers that are not finite are written as null. */
const jsonScalar = (v) => (typeof v === "number" && !Number.isFinite(v) ? null : v);

export const listKey = (sectionKey, groupKey) => `${sectionKey}\n${groupKey ?? ""}`;

/**
 * Gives each record its key: its id, or for a record without one a key derived from its content;
 * a second record with a key already given gets that key with "~" and a count.
 */
export function createKeyer() {
  const seen = new Map();
  return (record) => {
    const id =
      typeof record.id === "string" && record.id !== ""
        ? record.id
        : `~${contentHash(JSON.stringify(record))}`;
    const n = seen.get(id) ?? 0;
    seen.set(id, n + 1);
    return n === 0 ? id : `${id}~${n}`;
  };
}

/**
 * { sections, groups, notes, lists } where sections maps a key to { rec, head, pos }, groups to
 * { rec, head, section, pos }, notes to { rec, section, group, pos } (group null in a flat
 * section), and lists maps `listKey(section, group)` to the note keys in their order. Entries that
 * are not records are left out.
 */
export function indexNotebook(sections) {
  const index = { sections: new Map(), groups: new Map(), notes: new Map(), lists: new Map() };
  const keys = { section: createKeyer(), group: createKeyer(), note: createKeyer() };
  listOf(sections).forEach((section, pos) => {
    if (!isRecord(section)) return;
    addSection(index, keys, section, pos);
  });
  return index;
}

function addNotes(index, keys, items, sectionKey, groupKey) {
  const order = [];
  listOf(items).forEach((note, pos) => {
    if (!isRecord(note)) return;
    const key = keys.note(note);
    index.notes.set(key, { rec: note, section: sectionKey, group: groupKey, pos });
    order.push(key);
  });
  index.lists.set(listKey(sectionKey, groupKey), order);
}

function addSection(index, keys, section, pos) {
  const key = keys.section(section);
  index.sections.set(key, { rec: section, head: sectionHead(section), pos });
  if (isGrouped(section)) {
    listOf(section.groups).forEach((group, gpos) => {
      if (!isRecord(group)) return;
      const groupKey = keys.group(group);
      index.groups.set(groupKey, { rec: group, head: groupHead(group), section: key, pos: gpos });
      addNotes(index, keys, group.items, key, groupKey);
    });
  } else {
    addNotes(index, keys, section.items, key, null);
  }
  return key;
}

/**
 * Adds records of a section (a trash entry's copy) that the index does not hold yet, keeping
 * those it holds where they are: a note moved elsewhere before the section was deleted stays there.
 * With `withSection` false only its groups and notes are added.
 */
export function addMissing(index, section, withSection = true) {
  const part = indexNotebook([section]);
  if (withSection)
    for (const [key, s] of part.sections) if (!index.sections.has(key)) index.sections.set(key, s);
  for (const [key, g] of part.groups) if (!index.groups.has(key)) index.groups.set(key, g);
  for (const [key, n] of part.notes) {
    if (index.notes.has(key)) continue;
    index.notes.set(key, n);
    const list = listKey(n.section, n.group);
    if (!index.lists.has(list)) index.lists.set(list, []);
    index.lists.get(list).push(key);
  }
}

/**
 * Every record of a section (or of one of its groups) as [kind, key, index entry], the section
 * first.
 */
export function subtreeOf(index, sectionKey, groupKey = null) {
  const out = [];
  if (groupKey === null) out.push(["sections", sectionKey, index.sections.get(sectionKey)]);
  for (const [key, g] of index.groups)
    if (g.section === sectionKey && (groupKey === null || key === groupKey))
      out.push(["groups", key, g]);
  for (const [key, n] of index.notes)
    if (n.section === sectionKey && (groupKey === null || n.group === groupKey))
      out.push(["notes", key, n]);
  return out;
}
