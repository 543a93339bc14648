// Pure rules of the reader: which notes a book holds and how its chapters are labelled, when a
// cleaned body counts as not yet written, the reading progress, and when the top bar hides.

import { FALLBACK_ICON, UNTITLED } from "../rules/notes-rules.js";

/** Scrolling more than this many pixels in one frame shows or hides the top bar. */
export const BAR_SCROLL_STEP = 8;
/** The top bar hides only once the reader is scrolled this far down. */
export const BAR_HIDE_AFTER = 72;

const listOf = (v) => (Array.isArray(v) ? v : []);
const byOrder = (a, b) => (a?.sortOrder ?? 0) - (b?.sortOrder ?? 0);

/**
 * The book of a section, or of one of its groups: its heading and its notes in list order. A
 * grouped section read as a whole gives the notes of its groups in the order the groups are shown.
 */
export function readerBook(section, group = null) {
  const icon = section?.icon || FALLBACK_ICON;
  if (group) {
    return {
      heading: `${icon} ${group.name ?? ""} — ${section?.name ?? ""}`,
      grid: section?.type === "grid",
      notes: listOf(group.items),
    };
  }
  const notes =
    section?.structure === "grouped"
      ? [...listOf(section.groups)].sort(byOrder).flatMap((g) => listOf(g?.items))
      : listOf(section?.items);
  return { heading: `${icon} ${section?.name ?? ""}`, grid: section?.type === "grid", notes };
}

/** "Bölüm 3" in a card section, "Öğe 3" otherwise; `position` counts from 1. */
export function chapterLabel(position, grid) {
  return `${grid ? "Bölüm" : "Öğe"} ${position}`;
}

export const chapterTitle = (note) => note?.title || UNTITLED;

const TAG = /<[^>]*>/g;
const SPACE_ENTITY = /&nbsp;|&#160;|&#xa0;/gi;

/** True when cleaned markup shows nothing: no text and no image or rule. */
export function isBlankMarkup(html) {
  if (/<(img|hr)\b/i.test(html)) return false;
  return html.replace(TAG, "").replace(SPACE_ENTITY, " ").trim() === "";
}

/** Percent read: 100 when the book fits the window, else the scroll position's share, 0 to 100. */
export function readingProgress(scrollTop, scrollHeight, clientHeight) {
  const max = scrollHeight - clientHeight;
  if (max <= 0) return 100;
  return Math.min(100, Math.max(0, Math.round((scrollTop / max) * 100)));
}

/** Whether the top bar is hidden after one frame's scroll from `lastTop` to `top`. */
export function barHiddenAfter(lastTop, top, hidden) {
  if (top - lastTop > BAR_SCROLL_STEP && top > BAR_HIDE_AFTER) return true;
  if (lastTop - top > BAR_SCROLL_STEP) return false;
  return hidden;
}
