// Pure rules of the notes value: repair of lists read from storage, the two structure
// conversions, display order and the conversion of the older courses/books values.
// Nothing here touches storage or the page.

import { uid } from "../../shared/uid.js";

const isRecord = (v) => v !== null && typeof v === "object" && !Array.isArray(v);
const isNumber = (v) => typeof v === "number" && !Number.isNaN(v);

export const UNTITLED = "Başlıksız";
export const GENERAL_GROUP_NAME = "Genel";
/** The icon of a section or group that has none of its own. */
export const FALLBACK_ICON = "📁";

function repairItems(items) {
  for (const item of items) {
    if (!isRecord(item)) continue;
    if (typeof item.title !== "string") item.title = UNTITLED;
    if (typeof item.content !== "string") item.content = "";
  }
}

/** Repairs a sections list in place (and returns it); never removes or renames anything. */
export function normalizeSections(list) {
  list.forEach((section, i) => {
    if (!isRecord(section)) return;
    if (!isNumber(section.sortOrder)) section.sortOrder = i;
    if (typeof section.type !== "string") section.type = "list";
    if (typeof section.icon !== "string" || section.icon === "") section.icon = FALLBACK_ICON;
    if (!section.structure) section.structure = "flat";
    if (section.structure === "grouped") {
      if (!Array.isArray(section.groups)) section.groups = [];
      section.groups.forEach((group, gi) => {
        if (!isRecord(group)) return;
        if (!isNumber(group.sortOrder)) group.sortOrder = gi;
        if (!Array.isArray(group.items)) group.items = [];
        repairItems(group.items);
      });
    } else {
      if (!Array.isArray(section.items)) section.items = [];
      repairItems(section.items);
    }
  });
  return list;
}

const orderOf = (record) => (isNumber(record?.sortOrder) ? record.sortOrder : 0);

/** Sections not hidden on this device, by `sortOrder`; equal orders keep their stored order. */
export function orderVisible(list, hiddenSections) {
  const hidden = isRecord(hiddenSections) ? hiddenSections : {};
  return list.filter((s) => hidden[s?.id] !== true).sort((a, b) => orderOf(a) - orderOf(b));
}

export function noteCount(section) {
  if (section?.structure === "grouped") {
    return (Array.isArray(section.groups) ? section.groups : []).reduce(
      (n, g) => n + (Array.isArray(g?.items) ? g.items.length : 0),
      0,
    );
  }
  return Array.isArray(section?.items) ? section.items.length : 0;
}

const listOf = (v) => (Array.isArray(v) ? v : []);

/** The lists of notes a section holds: its groups' lists when grouped, else its own. */
export function noteListsOf(section) {
  if (section?.structure === "grouped") return listOf(section.groups).map((g) => listOf(g?.items));
  return [listOf(section?.items)];
}

/** Flat → grouped; existing notes move into one "Genel" group. False when nothing changed. */
export function toGrouped(section, now = Date.now()) {
  if (!section || section.structure === "grouped") return false;
  const items = listOf(section.items);
  section.structure = "grouped";
  section.groups = [];
  if (items.length > 0) {
    section.groups.push({
      id: uid("g"),
      name: GENERAL_GROUP_NAME,
      icon: FALLBACK_ICON,
      items,
      sortOrder: 0,
      createdAt: now,
      updatedAt: now,
    });
  }
  delete section.items;
  return true;
}

/** Grouped → flat; notes are collected group by group in stored order. False when unchanged. */
export function toFlat(section) {
  if (!section || section.structure !== "grouped") return false;
  const items = listOf(section.groups).flatMap((g) => listOf(g?.items));
  section.structure = "flat";
  section.items = items;
  delete section.groups;
  return true;
}

function legacyItem(entry, defaultTitle, now) {
  return {
    id: entry?.id || uid("i"),
    title: entry?.title || defaultTitle,
    content: entry?.content || "",
    images: Array.isArray(entry?.images) ? entry.images : [],
    createdAt: entry?.createdAt || now,
    updatedAt: entry?.updatedAt || now,
  };
}

function legacySection({ name, type, icon, sortOrder, createdAt, entries, itemTitle }, now) {
  return {
    id: uid("s"),
    name,
    structure: "flat",
    type,
    icon,
    sortOrder,
    hidden: false,
    items: listOf(entries).map((e) => legacyItem(e, itemTitle, now)),
    createdAt: createdAt || now,
    updatedAt: now,
  };
}

/** Builds sections from the older `courses` and `books` values (either may be null). */
export function sectionsFromLegacy(coursesValue, booksValue, now = Date.now()) {
  const built = [];
  const courses = coursesValue?.courses;
  if (Array.isArray(courses)) {
    courses.forEach((course, idx) => {
      built.push(
        legacySection(
          {
            name: course?.name || "Ders",
            type: "list",
            icon: "📚",
            sortOrder: idx,
            createdAt: course?.createdAt,
            entries: course?.topics,
            itemTitle: "Konu",
          },
          now,
        ),
      );
    });
  }
  const books = booksValue?.books;
  if (Array.isArray(books)) {
    const offset = built.length;
    books.forEach((book, idx) => {
      built.push(
        legacySection(
          {
            name: book?.title || "Kitap",
            type: "grid",
            icon: "✍️",
            sortOrder: offset + idx,
            createdAt: book?.createdAt,
            entries: book?.chapters,
            itemTitle: "Bölüm",
          },
          now,
        ),
      );
    });
  }
  return built;
}

/** A stored `sections` value counts only as a record holding a list under `sections`. */
export function storedSectionsList(value) {
  return isRecord(value) && Array.isArray(value.sections) ? value.sections : null;
}
