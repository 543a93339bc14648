// Pure rules of section management: drag reordering, order numbers of new records, the records
// the workspace creates and the rule that keeps one section visible. No storage, no page.

import { FALLBACK_ICON, orderVisible } from "./notes-rules.js";
import { uid } from "../../shared/uid.js";

// The dialog's fields hold at most 60 and 4 UTF-16 code units (their `maxlength`).
export const SECTION_NAME_MAX = 60;
export const SECTION_ICON_MAX = 4;
export const DEFAULT_SECTION = Object.freeze({
  name: "",
  structure: "flat",
  type: "list",
  emoji: "📚",
  color: "#ff6126",
});

const HEX_COLOUR = /^#[0-9a-fA-F]{6}$/;

/** The section's own accent for its sidebar entry, or null for the theme accent. */
export function sectionAccent(color) {
  return typeof color === "string" && HEX_COLOUR.test(color) ? color : null;
}

/** One more than the largest `sortOrder` among `records`; 0 for the first. */
export function nextSortOrder(records) {
  let largest = -1;
  for (const r of records ?? [])
    if (typeof r?.sortOrder === "number" && r.sortOrder > largest) largest = r.sortOrder;
  return largest + 1;
}

/**
 * Moves the dragged section to the target's place among the visible sections (after the target
 * when moved down, before it when moved up) and renumbers: visible ones 0, 1, 2, … in the new
 * order, hidden ones after them in stored order. False when either id is not visible.
 */
export function reorderVisible(list, hiddenSections, draggedId, targetId) {
  const visible = orderVisible(list, hiddenSections);
  const from = visible.findIndex((s) => s.id === draggedId);
  const to = visible.findIndex((s) => s.id === targetId);
  if (from < 0 || to < 0) return false;
  const [moved] = visible.splice(from, 1);
  visible.splice(to, 0, moved);
  visible.forEach((s, i) => {
    s.sortOrder = i;
  });
  const shown = new Set(visible);
  let next = visible.length;
  for (const s of list) {
    if (!shown.has(s)) s.sortOrder = next++;
  }
  return true;
}

/** Hiding is refused when it would leave no section visible. */
export function mayHide(visible, sectionId) {
  return !(visible.length <= 1 && visible[0]?.id === sectionId);
}

export function newSection({ name, structure, type, emoji, color }, sections, now = Date.now()) {
  const grouped = structure === "grouped";
  return {
    id: uid("s"),
    name,
    structure: grouped ? "grouped" : "flat",
    type,
    icon: emoji,
    color,
    sortOrder: nextSortOrder(sections),
    hidden: false,
    ...(grouped ? { groups: [] } : { items: [] }),
    createdAt: now,
    updatedAt: now,
  };
}

export function newGroup(name, groups, now = Date.now()) {
  return {
    id: uid("g"),
    name,
    icon: FALLBACK_ICON,
    items: [],
    sortOrder: nextSortOrder(groups),
    createdAt: now,
    updatedAt: now,
  };
}

export function newItem(title, now = Date.now()) {
  return { id: uid("i"), title, content: "", images: [], createdAt: now, updatedAt: now };
}
