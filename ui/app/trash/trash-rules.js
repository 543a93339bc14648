// Pure rules of the trash: how long an entry waits, and where a restored record goes back to when
// its home is still there, or into the recovery section when it is not. No page, no storage.

import { FALLBACK_ICON, GENERAL_GROUP_NAME, toGrouped } from "../rules/notes-rules.js";
import { nextSortOrder } from "../rules/section-rules.js";
import { uid } from "../../shared/uid.js";

/** A trash entry: a deep copy of the record and where it came from. */
export function makeTrashEntry(type, payload, ctx = {}, now = Date.now()) {
  return {
    id: uid("tr"),
    type,
    deletedAt: now,
    payload: JSON.parse(JSON.stringify(payload)),
    sectionId: ctx.sectionId ?? null,
    sectionName: ctx.sectionName ?? "",
    sectionIcon: ctx.sectionIcon ?? FALLBACK_ICON,
    groupId: ctx.groupId ?? null,
    groupName: ctx.groupName ?? "",
    index: typeof ctx.index === "number" ? ctx.index : -1,
  };
}

/** Where a deleted note was: its section, its group (none in a flat section), its position. */
export function noteOrigin(section, group, index) {
  return {
    sectionId: section.id,
    sectionName: section.name,
    sectionIcon: section.icon,
    groupId: group?.id ?? null,
    groupName: group?.name ?? "",
    index,
  };
}

export const TRASH_RETENTION_DAYS = 30;
export const TRASH_RETENTION_MS = TRASH_RETENTION_DAYS * 24 * 60 * 60 * 1000;

/** Entries deleted at or after the cut-off (now − 30 days) stay; one without a time goes. */
export function purgeExpired(items, now = Date.now()) {
  const cutoff = now - TRASH_RETENTION_MS;
  return items.filter((entry) => (Number(entry?.deletedAt) || 0) >= cutoff);
}

/** Whether two trash lists hold the same entries in the same order (an entry never changes). */
export function sameEntries(a, b) {
  return a.length === b.length && a.every((entry, i) => entry.id === b[i].id);
}

export const RECOVERY_SECTION_NAME = "Geri Yüklenenler";

/** The one section that takes restored records whose home is gone; found by its flag only. */
export function findRecoverySection(sections) {
  return sections.find((s) => s?.recovery === true) ?? null;
}

function ensureRecoverySection(sections, now) {
  const found = findRecoverySection(sections);
  if (found) return found;
  const section = {
    id: uid("s"),
    name: RECOVERY_SECTION_NAME,
    structure: "flat",
    type: "list",
    icon: "♻️",
    color: "#e8c34a",
    sortOrder: nextSortOrder(sections),
    hidden: false,
    recovery: true,
    items: [],
    createdAt: now,
    updatedAt: now,
  };
  sections.push(section);
  return section;
}

const sectionById = (sections, id) =>
  typeof id === "string" ? (sections.find((s) => s?.id === id) ?? null) : null;

const byOrder = (a, b) => (a?.sortOrder ?? 0) - (b?.sortOrder ?? 0);

function flatItems(section) {
  if (!Array.isArray(section.items)) section.items = [];
  return section.items;
}

/**
 * A grouped recovery section shows no `items` of its own, so a note put back there goes into its
 * first group on screen, or into a new general group when it has none.
 */
function recoveryItems(recovery, now) {
  if (recovery.structure !== "grouped") return flatItems(recovery);
  if (!Array.isArray(recovery.groups)) recovery.groups = [];
  let group = [...recovery.groups].sort(byOrder).find((g) => Array.isArray(g?.items));
  if (!group) {
    group = {
      id: uid("g"),
      name: GENERAL_GROUP_NAME,
      icon: FALLBACK_ICON,
      items: [],
      sortOrder: nextSortOrder(recovery.groups),
      createdAt: now,
      updatedAt: now,
    };
    recovery.groups.push(group);
  }
  return group.items;
}

/** The note's own list when its section (and group) still hold it as they did, else null. */
function homeItems(sections, entry) {
  const home = sectionById(sections, entry.sectionId);
  if (!home) return null;
  if (entry.groupId) {
    if (home.structure !== "grouped" || !Array.isArray(home.groups)) return null;
    const group = home.groups.find((g) => g?.id === entry.groupId);
    return Array.isArray(group?.items) ? group.items : null;
  }
  return home.structure === "grouped" ? null : flatItems(home);
}

/** The section a group entry goes back to: its own, else the recovery section if one exists. */
export function groupHome(sections, entry) {
  return sectionById(sections, entry.sectionId) ?? findRecoverySection(sections);
}

const copyOf = (record) => JSON.parse(JSON.stringify(record));

const listOf = (v) => (Array.isArray(v) ? v : []);
const isRecord = (v) => v !== null && typeof v === "object" && !Array.isArray(v);

/** Every note (by id) and every group id the notebook holds, wherever they live. */
function heldRecords(sections) {
  const notes = new Map();
  const groups = new Set();
  const addNotes = (items) => {
    for (const n of listOf(items)) if (isRecord(n)) notes.set(n.id, n);
  };
  for (const s of listOf(sections)) {
    if (!isRecord(s)) continue;
    addNotes(s.items);
    for (const g of listOf(s.groups))
      if (isRecord(g)) {
        groups.add(g.id);
        addNotes(g.items);
      }
  }
  return { notes, groups };
}

const sameNote = (a, b) => a.title === b.title && a.content === b.content;

/**
 * A restored note whose id the notebook already holds: the same note lives on there (null: it is
 * back where it lives), or the restored one differs and comes back under a fresh id, so that no
 * id is ever held twice.
 */
function fittedNote(note, held) {
  const living = held.notes.get(note.id);
  if (!living) return note;
  return sameNote(living, note) ? null : { ...note, id: uid("i") };
}

const fittedItems = (items, held) =>
  listOf(items)
    .map((n) => (isRecord(n) ? fittedNote(n, held) : n))
    .filter((n) => n !== null);

/** A restored group's or section's notes (and groups) fitted in the same way. */
function fittedTree(record, held) {
  if ("items" in record) record.items = fittedItems(record.items, held);
  if (Array.isArray(record.groups))
    record.groups = record.groups.map((g) => {
      if (!isRecord(g)) return g;
      const group = held.groups.has(g.id) ? { ...g, id: uid("g") } : g;
      return fittedTree(group, held);
    });
  return record;
}

/** Every note of a fitted section or group, in order. */
const notesIn = (record) => [
  ...listOf(record.items),
  ...listOf(record.groups).flatMap((g) => listOf(g?.items)),
];

/**
 * A section or group that came back already (restored on another device, say) takes the notes of
 * the entry it does not hold yet: an edit made before the deletion lives only in the entry.
 */
function addToLiving(living, fitted, now) {
  const notes = notesIn(fitted).filter(isRecord);
  if (!notes.length) return false;
  const list =
    living.structure === "grouped" && !Array.isArray(living.items)
      ? recoveryItems(living, now)
      : flatItems(living);
  list.push(...notes);
  return true;
}

function putSectionBack(sections, payload, now) {
  const held = heldRecords(sections);
  const living = sectionById(sections, payload.id);
  if (living) return addToLiving(living, fittedTree(copyOf(payload), held), now);
  const section = fittedTree(copyOf(payload), held);
  section.sortOrder = nextSortOrder(sections);
  section.hidden = false;
  // At most one section is the recovery section; a deleted one coming back beside a newer one
  // becomes an ordinary section.
  if (section.recovery === true && findRecoverySection(sections)) delete section.recovery;
  sections.push(section);
  return true;
}

function putGroupBack(sections, entry, now) {
  const target = groupHome(sections, entry) ?? ensureRecoverySection(sections, now);
  if (target.structure !== "grouped") toGrouped(target, now);
  if (!Array.isArray(target.groups)) target.groups = [];
  const held = heldRecords(sections);
  if (held.groups.has(entry.payload.id)) {
    const living = sections
      .flatMap((s) => listOf(s?.groups))
      .find((g) => isRecord(g) && g.id === entry.payload.id);
    if (!Array.isArray(living.items)) living.items = [];
    const notes = notesIn(fittedTree(copyOf(entry.payload), held)).filter(isRecord);
    living.items.push(...notes);
    return notes.length > 0;
  }
  target.groups.push(fittedTree(copyOf(entry.payload), held));
  return true;
}

function putNoteBack(sections, entry, now) {
  // Looked up before the recovery section may be made for it.
  const held = heldRecords(sections);
  const note = fittedNote(copyOf(entry.payload), held);
  if (!note) {
    // Still here as it was deleted (this device had not taken the deletion in yet): marked as
    // restored, so that another device's deletion does not take it away after all.
    const living = held.notes.get(entry.payload.id);
    living.restoredAt = now;
    living.updatedAt = now;
    return true;
  }
  const list =
    homeItems(sections, entry) ?? recoveryItems(ensureRecoverySection(sections, now), now);
  const at = entry.index >= 0 ? Math.min(entry.index, list.length) : list.length;
  list.splice(at, 0, note);
  return true;
}

/**
 * Puts a copy of the entry's record back into `sections` (changed in place): a section at the end
 * of the order, a group into its section (made grouped when it became flat), a note at its old
 * position in its list. A group or note whose home is gone goes to the recovery section, created
 * when missing. No id is ever held twice: a note that lives on elsewhere unchanged stays where it
 * is, one that differs comes back under a fresh id. False when nothing was added.
 */
export function putBack(sections, entry, now = Date.now()) {
  if (!entry?.payload || typeof entry.payload !== "object") return false;
  if (entry.type === "section") return putSectionBack(sections, entry.payload, now);
  if (entry.type === "group") return putGroupBack(sections, entry, now);
  return putNoteBack(sections, entry, now);
}
