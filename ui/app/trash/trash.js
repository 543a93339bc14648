// The trash list of this page: deleted sections, groups and notes are kept here for "Geri Al" and
// written under `trash` beside the entries already stored, so nothing deleted is lost.

import { redrawAll } from "../views/navigation.js";
import { FALLBACK_ICON } from "../rules/notes-rules.js";
import { nextSortOrder } from "../rules/section-rules.js";
import { uid } from "../rules/text.js";
import { findSectionById, notesState, persistSections } from "../state/notes.js";

export const TRASH_KEY = "trash";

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

let entries = [];
let stored = null; // entries found under `trash` before this page deleted anything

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

/** Puts a deep copy of the record at the front of the trash; the caller has removed the record. */
export function moveToTrash(type, payload, ctx) {
  const entry = makeTrashEntry(type, payload, ctx);
  entries.unshift(entry);
  return entry;
}

export async function saveTrash(api = globalThis.api) {
  try {
    if (stored === null) {
      const value = await api.load(TRASH_KEY);
      stored = Array.isArray(value?.items) ? value.items : [];
    }
    const mine = new Set(entries.map((e) => e.id));
    await api.save(TRASH_KEY, { items: [...entries, ...stored.filter((e) => !mine.has(e.id))] });
  } catch {
    // A failed trash write is not reported; the next delete writes the list again.
  }
}

export async function restoreTrashEntry(entryId) {
  const entry = entries.find((e) => e.id === entryId);
  if (!entry) return false;
  entries = entries.filter((e) => e !== entry);
  const restored = putBack(entry);
  await saveTrash();
  if (restored) {
    persistSections();
    redrawAll();
  }
  return restored;
}
