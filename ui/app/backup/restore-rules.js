// Pure rules of a restore: rebuilding the records of a backup field by field, so that a damaged
// or foreign file can never put a malformed record into the notes, the counts the restore window
// shows, its texts, and how merged sections are numbered. No page and no storage.

import { FALLBACK_ICON, UNTITLED } from "../rules/notes-rules.js";
import { nextSortOrder } from "../rules/section-rules.js";
import { trLower } from "../rules/text.js";
import { uid } from "../../shared/uid.js";

export const IMPORTED_SECTION_NAME = "İçe Aktarılan Bölüm";
export const DEFAULT_GROUP_NAME = "Grup";
export const DEFAULT_COLOR = "#ff6126";

const ID_PATTERN = /^[A-Za-z0-9_-]{1,80}$/;
const COLOR_PATTERN = /^#[0-9a-fA-F]{6}$/;
// The widest time a Date can hold; a stamp beyond it would read "Invalid Date" and make
// `toISOString` throw wherever the record is shown or exported.
const LATEST_TIME = 8.64e15;

const isRecord = (v) => v !== null && typeof v === "object" && !Array.isArray(v);
const listOf = (v) => (Array.isArray(v) ? v : []);

/** A string trimmed, or `fallback` when it is not a string or nothing is left. */
export function restoreText(value, fallback) {
  if (typeof value !== "string") return fallback;
  const trimmed = value.trim();
  return trimmed === "" ? fallback : trimmed;
}

/** A finite number, or `fallback`. */
export function restoreNumber(value, fallback) {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

// Order numbers past the safe integers no longer grow by one, so a section numbered after them
// would share their place; times past the Date range cannot be shown.
const restoreOrder = (value, fallback) => {
  const n = restoreNumber(value, fallback);
  return Math.abs(n) <= Number.MAX_SAFE_INTEGER ? n : fallback;
};
const restoreTime = (value, now) => {
  const n = restoreNumber(value, null);
  return n !== null && Math.abs(n) <= LATEST_TIME ? n : now();
};

/**
 * The first free form of `name` among `usedNames` (Turkish lower-case): "A", "A (2)", "A (3)", …
 * `nextNumber` remembers per name where the count goes on, so that many sections of one name take
 * one pass rather than a count from 2 for each.
 */
export function uniqueName(name, usedNames, nextNumber = new Map()) {
  const key = trLower(name);
  if (!usedNames.has(key)) {
    usedNames.add(key);
    return name;
  }
  let n = nextNumber.get(key) ?? 2;
  while (usedNames.has(trLower(`${name} (${n})`))) n += 1;
  nextNumber.set(key, n + 1);
  const chosen = `${name} (${n})`;
  usedNames.add(trLower(chosen));
  return chosen;
}

/**
 * Rebuilds incoming sections one at a time, so that a caller can spread a large backup over
 * several turns of the page. Options: `usedIds` (a set, filled as identifiers are given out),
 * `usedNames` (Turkish lower-cased section names to stay clear of), `freshIds` (never keep a
 * source identifier), `preserveHidden` (keep a section's `hidden` flag), `now`, `makeUid`.
 * `prepare(raw, index)` gives the rebuilt section, or null when `raw` is not a record; `renamed`
 * maps the id each note had in the backup to the id it has now (the first note of an id).
 */
export function createSectionPreparer({
  usedIds = new Set(),
  usedNames = null,
  freshIds = false,
  preserveHidden = false,
  now = Date.now,
  makeUid = uid,
} = {}) {
  const nextNumber = new Map();
  const renamed = new Map();
  function makeId(prefix, raw) {
    let id = raw;
    if (freshIds || typeof raw !== "string" || !ID_PATTERN.test(raw) || usedIds.has(raw)) {
      do id = makeUid(prefix);
      while (usedIds.has(id));
    }
    usedIds.add(id);
    return id;
  }

  const times = (src) => ({
    createdAt: restoreTime(src.createdAt, now),
    updatedAt: restoreTime(src.updatedAt, now),
  });

  function note(src) {
    const id = makeId("i", src.id);
    if (typeof src.id === "string" && !renamed.has(src.id)) renamed.set(src.id, id);
    return {
      id,
      title: restoreText(src.title, UNTITLED),
      content: typeof src.content === "string" ? src.content : "",
      images: Array.isArray(src.images) ? src.images.slice() : [],
      ...times(src),
    };
  }

  const notes = (list) => listOf(list).filter(isRecord).map(note);

  function group(src, index) {
    const items = notes(src.items);
    return {
      id: makeId("g", src.id),
      name: restoreText(src.name, DEFAULT_GROUP_NAME),
      icon: restoreText(src.icon, FALLBACK_ICON),
      items,
      sortOrder: restoreOrder(src.sortOrder, index),
      ...times(src),
    };
  }

  function prepare(src, index) {
    if (!isRecord(src)) return null;
    let name = restoreText(src.name, IMPORTED_SECTION_NAME);
    if (usedNames) name = uniqueName(name, usedNames, nextNumber);
    const id = makeId("s", src.id);
    const grouped = src.structure === "grouped";
    const section = {
      id,
      name,
      structure: grouped ? "grouped" : "flat",
      type: src.type === "grid" ? "grid" : "list",
      icon: restoreText(src.icon, FALLBACK_ICON),
      color:
        typeof src.color === "string" && COLOR_PATTERN.test(src.color) ? src.color : DEFAULT_COLOR,
      sortOrder: restoreOrder(src.sortOrder, index),
      hidden: preserveHidden ? src.hidden === true : false,
    };
    if (grouped) {
      section.groups = [];
      listOf(src.groups).forEach((g, i) => {
        if (isRecord(g)) section.groups.push(group(g, i));
      });
    } else {
      section.items = notes(src.items);
    }
    return Object.assign(section, times(src));
  }

  return { prepare, renamed };
}

/** Every record of `incoming` rebuilt (see `createSectionPreparer` for the options). */
export function prepareImportedSections(incoming, options = {}) {
  const { prepare } = createSectionPreparer(options);
  const out = [];
  listOf(incoming).forEach((raw, index) => {
    const section = prepare(raw, index);
    if (section) out.push(section);
  });
  return out;
}

/** Sections, groups (of grouped sections) and notes that are records. */
export function countRestoreStats(list) {
  const stats = { sections: 0, groups: 0, notes: 0 };
  for (const section of listOf(list)) {
    if (!isRecord(section)) continue;
    stats.sections += 1;
    if (section.structure === "grouped") {
      for (const g of listOf(section.groups)) {
        if (!isRecord(g)) continue;
        stats.groups += 1;
        stats.notes += listOf(g.items).filter(isRecord).length;
      }
    } else {
      stats.notes += listOf(section.items).filter(isRecord).length;
    }
  }
  return stats;
}

/** "3 bölüm · 12 not · 2 grup"; the groups only when there are some. */
export function countsText(stats, formatNumber = String) {
  const text = `${formatNumber(stats.sections)} bölüm · ${formatNumber(stats.notes)} not`;
  return stats.groups > 0 ? `${text} · ${formatNumber(stats.groups)} grup` : text;
}

const hasContent = (stats) => stats.sections > 0 || stats.notes > 0;

/**
 * The restore window's effect line as pieces (fixed texts and counts, joined without
 * separators), whether it warns, and the confirm button's label.
 */
export function effectLine(mode, current, incoming) {
  if (mode === "replace") {
    const pieces =
      current.sections > 0
        ? [
            "Bu hesaptaki ",
            current.text,
            " silinecek ve geri dönüşüm kutusu boşaltılacak. Yerine yedekteki ",
            incoming.text,
            " yüklenecek. Bu işlem geri alınamaz.",
          ]
        : ["Bu hesapta mevcut bölüm yok. Yedekteki ", incoming.text, " yüklenecek."];
    return { pieces, danger: true, confirmLabel: "Mevcut Verileri Sil ve Yükle" };
  }
  const pieces = hasContent(current)
    ? [
        "Mevcut ",
        current.text,
        " olduğu gibi korunacak. Yedekteki ",
        incoming.text,
        " ayrı bölümler olarak eklenecek.",
      ]
    : ["Bu hesapta mevcut bölüm yok. Yedekteki ", incoming.text, " eklenecek."];
  return { pieces, danger: false, confirmLabel: "Üzerine Ekle" };
}

/** Whether replacing asks first: only when something would be deleted. */
export const replaceNeedsQuestion = (current, trashCount) => hasContent(current) || trashCount > 0;

/**
 * The detail of the replace question as pieces: what is deleted (with the trash entries when
 * `trashCount` is given), what is loaded, and that it cannot be undone.
 */
export function replaceDetailPieces({ current, trashCount, incoming }) {
  const trash = trashCount ? [" · ", `${trashCount} `, "geri dönüşüm kaydı"] : [];
  return [
    "Silinecek: ",
    current,
    ...trash,
    "\n",
    "Yüklenecek: ",
    incoming,
    "\n\n",
    "Bu işlem geri alınamaz.",
  ];
}

/** The time a backup names, when it is a text that reads as a date. */
export function backupTime(exportedAt) {
  if (typeof exportedAt !== "string") return null;
  const t = Date.parse(exportedAt);
  return Number.isFinite(t) ? t : null;
}

/**
 * Merged sections follow the existing ones: in their own `sortOrder` order (stable), numbered on
 * from the largest existing one. Changes `prepared` in place and returns it sorted.
 */
export function numberAfter(existing, prepared) {
  const orderOf = (s) => (typeof s.sortOrder === "number" ? s.sortOrder : 0);
  const sorted = prepared
    .map((s, i) => [s, i])
    .sort((a, b) => orderOf(a[0]) - orderOf(b[0]) || a[1] - b[1])
    .map(([s]) => s);
  const first = nextSortOrder(existing);
  sorted.forEach((s, i) => {
    s.sortOrder = first + i;
    s.hidden = false;
  });
  return sorted;
}

/**
 * What a replacing restore takes from the backup's settings: `hiddenSections` for the sections
 * marked hidden (by their flag or by the backup's own list, when they came through with their
 * identifier), and `sidebarHidden` when it is a boolean. Nothing else.
 */
export function settingsFromBackup(prepared, backupSettings) {
  const ids = new Set(prepared.map((s) => s.id));
  const hiddenSections = {};
  for (const s of prepared) if (s.hidden === true) hiddenSections[s.id] = true;
  if (!isRecord(backupSettings)) return { hiddenSections };
  const listed = backupSettings.hiddenSections;
  if (isRecord(listed)) {
    for (const [id, on] of Object.entries(listed))
      if (on === true && ids.has(id)) hiddenSections[id] = true;
  }
  const taken = { hiddenSections };
  if (typeof backupSettings.sidebarHidden === "boolean")
    taken.sidebarHidden = backupSettings.sidebarHidden;
  return taken;
}

/** Every identifier in use in `list` (sections, groups, notes) and the sections' names. */
export function usedInList(list) {
  const ids = new Set();
  const names = new Set();
  for (const s of listOf(list)) {
    if (!isRecord(s)) continue;
    ids.add(s.id);
    names.add(trLower(s.name));
    for (const it of listOf(s.items)) if (isRecord(it)) ids.add(it.id);
    for (const g of listOf(s.groups)) {
      if (!isRecord(g)) continue;
      ids.add(g.id);
      for (const it of listOf(g.items)) if (isRecord(it)) ids.add(it.id);
    }
  }
  return { ids, names };
}
