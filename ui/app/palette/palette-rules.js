// What the quick search finds and how a found note is shown: the entries of one opening, the
// matches of a query, the preview around the found text and the moving highlight. Nothing here
// touches the page.

import { noteLowerText, noteText } from "../content/note-text.js";
import { FALLBACK_ICON, UNTITLED } from "../rules/notes-rules.js";
import { trLower } from "../rules/text.js";

export const MAX_MATCHES = 40;
const PREVIEW_BEFORE = 30;
const PREVIEW_LENGTH = 90;

const listOf = (v) => (Array.isArray(v) ? v : []);
const textOf = (v) => (typeof v === "string" ? v : "");

// The lower-cased search text of a note is kept while its title, body and section name stay the
// same: opening the palette then lower-cases only the notes that changed since the last opening.
const hays = new WeakMap();

function hayOf(item, title, text, sectionName) {
  const kept = hays.get(item);
  if (kept && kept.title === title && kept.text === text && kept.sectionName === sectionName)
    return kept.hay;
  // `trLower` keeps every string's length (İ becomes one "i"), so a position found in `hay`
  // is the same position in the title, the text and the section name as written. The body's
  // lower-cased text is the one kept with the note's other derived texts.
  const hay = `${trLower(title)} ${noteLowerText(item)} ${trLower(sectionName)}`;
  if (item && typeof item === "object") hays.set(item, { title, text, sectionName, hay });
  return hay;
}

function entryOf(section, group, item) {
  const title = textOf(item?.title) || UNTITLED;
  const text = noteText(item);
  const sectionName = textOf(section.name);
  return {
    sectionId: section.id,
    groupId: group ? group.id : null,
    itemId: item?.id,
    title,
    sectionName,
    groupName: group ? textOf(group.name) : "",
    icon: section.icon || FALLBACK_ICON,
    text,
    hay: hayOf(item, title, text, sectionName),
  };
}

/**
 * Adds one entry per note of `visible` (the visible sections in sidebar order) to `entries`, one
 * note per step: a grouped section's groups in their stored order, every list's notes in list
 * order. Run to its end it gives the palette's entries; run while the window is idle it prepares
 * them ahead of an opening.
 */
export function* collectEntries(visible, entries) {
  for (const section of listOf(visible)) {
    if (!section) continue;
    if (section.structure === "grouped") {
      for (const group of listOf(section.groups)) {
        if (!group) continue;
        for (const item of listOf(group.items)) {
          entries.push(entryOf(section, group, item));
          yield;
        }
      }
    } else {
      for (const item of listOf(section.items)) {
        entries.push(entryOf(section, null, item));
        yield;
      }
    }
  }
}

/** The search text as matched: Turkish lower-casing, not trimmed (spaces count). */
export const paletteQuery = (fieldText) => trLower(fieldText);

/** The first 40 entries, in entry order, whose search text holds `q` (every entry for ""). */
export function matchEntries(entries, q) {
  const matches = [];
  for (const entry of entries) {
    if (q === "" || entry.hay.includes(q)) {
      matches.push(entry);
      if (matches.length === MAX_MATCHES) break;
    }
  }
  return matches;
}

/**
 * The note's text around the first place it holds `q`, as written: from 30 characters before it,
 * 90 characters, with "…" where the text is cut. Empty when `q` is empty or only the title or the
 * section name holds it.
 */
export function previewOf(entry, q) {
  if (q === "") return "";
  const textStart = entry.title.length + 1;
  const at = entry.hay.indexOf(q, textStart);
  // The first place at or after the text's start that runs past its end: the text has none.
  if (at < 0 || at + q.length > textStart + entry.text.length) return "";
  const start = Math.max(0, at - textStart - PREVIEW_BEFORE);
  const cut = entry.text.slice(start, start + PREVIEW_LENGTH);
  return `${start > 0 ? "…" : ""}${cut}${entry.text.length > start + PREVIEW_LENGTH ? "…" : ""}`;
}

/** The line under a match's title: "group › section", and " · preview" when there is one. */
export function matchSubtitle(entry, q) {
  const place = entry.groupName ? `${entry.groupName} › ${entry.sectionName}` : entry.sectionName;
  const preview = previewOf(entry, q);
  return preview ? `${place} · ${preview}` : place;
}

/** The highlight after ↓ (+1) or ↑ (−1), wrapping at both ends; 0 when nothing is listed. */
export function moveHighlight(index, step, count) {
  if (count <= 0) return 0;
  return (((index + step) % count) + count) % count;
}

/** A highlight beyond the matches returns to the first. */
export const clampHighlight = (index, count) => (index >= 0 && index < count ? index : 0);
