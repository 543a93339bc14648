// What one row of the trash window says about an entry: its icon, title and details line. Pure:
// the date and number formats come in from the caller.

import { noteCount, UNTITLED } from "../rules/notes-rules.js";

const KIND = { section: "Bölüm", group: "Grup", item: "Not" };

function notesHeld(entry) {
  if (entry.type === "section") return noteCount(entry.payload);
  if (entry.type === "group")
    return Array.isArray(entry.payload?.items) ? entry.payload.items.length : 0;
  return null;
}

function iconOf(entry) {
  if (entry.type === "section") return entry.payload?.icon || "📁";
  if (entry.type === "group") return "📁";
  return entry.sectionIcon || "📄";
}

function titleOf(entry) {
  if (entry.type === "section") return entry.payload?.name || "Bölüm";
  if (entry.type === "group") return entry.payload?.name || "Grup";
  return entry.payload?.title || UNTITLED;
}

/**
 * `{ icon, title, kind, place, placeIsName, group, date, count }` of a row: `place` is the
 * section's name when `placeIsName`, `group` the group's name (empty when the entry was not in a
 * group), `count` is null for a note.
 * `formatDate(ms)` and `formatNumber(n)` give the texts in the interface locale.
 */
export function trashRow(entry, { formatDate, formatNumber }) {
  const section = entry.type === "section";
  const count = notesHeld(entry);
  const placeIsName = !section && Boolean(entry.sectionName);
  return {
    icon: iconOf(entry),
    title: titleOf(entry),
    kind: KIND[entry.type] ?? KIND.item,
    place: placeIsName ? entry.sectionName : "Bölüm",
    placeIsName,
    group: section ? "" : entry.groupName || "",
    date: formatDate(Number(entry.deletedAt) || 0),
    count: count === null ? null : `${formatNumber(count)} not`,
  };
}
