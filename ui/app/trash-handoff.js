// Where deleted sections, groups and notes go. Every delete in the workspace hands its record over
// here and offers "Geri Al" through `restoreTrashEntry`; the trash (its window, loading, purging
// and restoring into the recovery section) installs itself with `installTrash`. Until it does, a
// stand-in keeps this page's entries for undo and writes them under `trash` beside the entries
// already stored, so nothing deleted is lost.

import { findSectionById, notesState } from "./notes.js";
import { nextSortOrder } from "./section-rules.js";
import { uid } from "./text.js";
import { showToast } from "./toast.js";
import { writeNotes } from "./write-notes.js";

export const TRASH_KEY = "trash";
const UNDO_MS = 8000;

/** A trash entry: a deep copy of the record and where it came from. */
export function makeTrashEntry(type, payload, ctx = {}, now = Date.now()) {
  return {
    id: uid("tr"),
    type,
    deletedAt: now,
    payload: JSON.parse(JSON.stringify(payload)),
    sectionId: ctx.sectionId ?? null,
    sectionName: ctx.sectionName ?? "",
    sectionIcon: ctx.sectionIcon ?? "📁",
    groupId: ctx.groupId ?? null,
    groupName: ctx.groupName ?? "",
    index: typeof ctx.index === "number" ? ctx.index : -1,
  };
}

function createStandIn() {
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

  return {
    push(entry) {
      entries.unshift(entry);
      return entry;
    },
    async save(api = globalThis.api) {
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
    },
    async restore(entryId, afterRestore) {
      const entry = entries.find((e) => e.id === entryId);
      if (!entry) return false;
      entries = entries.filter((e) => e !== entry);
      const restored = putBack(entry);
      await this.save();
      if (restored) {
        writeNotes();
        afterRestore();
      }
      return restored;
    },
  };
}

let trash = createStandIn();
let redrawAfterRestore = () => {};

/** The trash replaces the stand-in: { push(entry), save(), restore(entryId, afterRestore) }. */
export function installTrash(impl) {
  trash = impl;
}

/** The workspace's redraw after a restore (sidebar, empty state, open view). */
export function onTrashRestore(redraw) {
  redrawAfterRestore = redraw;
}

/** Puts a deep copy of the record at the front of the trash; the caller then removes the record. */
export function moveToTrash(type, payload, ctx) {
  return trash.push(makeTrashEntry(type, payload, ctx));
}

export function saveTrash() {
  return trash.save();
}

export function restoreTrashEntry(entryId) {
  return trash.restore(entryId, redrawAfterRestore);
}

/** The warning toast after a delete, whose "Geri Al" puts the entry back (for 8 seconds). */
export function offerUndo(entry, title, name) {
  showToast({
    title,
    detail: `"${name}" · 30 gün içinde geri yükleyebilirsin.`,
    kind: "warning",
    actionLabel: "Geri Al",
    onAction: () => restoreTrashEntry(entry.id),
    timeout: UNDO_MS,
  });
}
