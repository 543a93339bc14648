// The trash: deleted sections, groups and notes, each a deep copy with where it came from, kept 30
// days under the account's `trash` value.

import { redrawAll } from "../views/navigation.js";
import { FALLBACK_ICON } from "../rules/notes-rules.js";
import { nextSortOrder } from "../rules/section-rules.js";
import { uid } from "../rules/text.js";
import { findSectionById, notesState, persistSections } from "../state/notes.js";

export const TRASH_KEY = "trash";
export const TRASH_RETENTION_DAYS = 30;
const TRASH_RETENTION_MS = TRASH_RETENTION_DAYS * 24 * 60 * 60 * 1000;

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

/** The trash of this account in memory, newest entry first. */
export const trashState = { items: [] };

function putBack(entry) {
  const p = entry.payload;
  const sections = notesState.sections;
  if (entry.type === "section") {
    if (findSectionById(p.id)) return false;
    p.sortOrder = nextSortOrder(sections);
    p.hidden = false;
    sections.push(p);
    return true;
  }
  const section = findSectionById(entry.sectionId);
  if (!section) return false;
  if (entry.type === "group") {
    if (section.structure !== "grouped" || section.groups.some((g) => g.id === p.id)) return false;
    section.groups.push(p);
    return true;
  }
  const list = entry.groupId
    ? section.groups?.find((g) => g.id === entry.groupId)?.items
    : section.structure !== "grouped" && section.items;
  if (!Array.isArray(list) || list.some((it) => it.id === p.id)) return false;
  list.splice(entry.index >= 0 ? Math.min(entry.index, list.length) : list.length, 0, p);
  return true;
}

/** Puts the entry at the front of the trash; the caller removes the record from the notes. */
export function pushTrash(entry) {
  trashState.items.unshift(entry);
  return entry;
}

/** Stores the trash; a failure is not reported, the list in memory stands. */
export async function saveTrash(api = globalThis.api) {
  try {
    await api.save(TRASH_KEY, { items: trashState.items });
  } catch {
    // The next change of the trash writes the list again.
  }
}

/** Entries deleted at or after the cut-off (now − 30 days) stay; one without a time goes. */
export function purgeExpired(items, now = Date.now()) {
  const cutoff = now - TRASH_RETENTION_MS;
  return items.filter((entry) => (Number(entry?.deletedAt) || 0) >= cutoff);
}

/** Reads the stored trash (a failed or empty read keeps the list in memory) and purges it. */
export async function loadTrash(api = globalThis.api) {
  try {
    const value = await api.load(TRASH_KEY);
    if (Array.isArray(value?.items)) trashState.items = value.items;
  } catch {
    // Offline with no device copy: the list in memory stands.
  }
  const kept = purgeExpired(trashState.items);
  if (kept.length !== trashState.items.length) {
    trashState.items = kept;
    await saveTrash(api);
  }
}

export async function restoreTrashEntry(entryId) {
  const entry = trashState.items.find((e) => e.id === entryId);
  if (!entry) return false;
  trashState.items = trashState.items.filter((e) => e !== entry);
  const restored = putBack(entry);
  await saveTrash();
  if (restored) {
    persistSections();
    redrawAll();
  }
  return restored;
}
