// Plain text of note markup and what is derived from it: list previews, searches, word counts and
// reading time. Nothing here builds a document: these run for every row on every redraw and on
// every search keystroke.

import { noteListsOf } from "../rules/notes-rules.js";
import { trLower } from "../rules/text.js";
import { htmlToText } from "../../shared/plain-text.js";

const WORDS_PER_MINUTE = 200;
const PREVIEW_LENGTH = 60;

export { htmlToText };

const SPACE_RUN = /\s+/g;

export function countWords(text) {
  if (!text) return 0;
  return text.split(" ").filter((piece) => piece !== "").length;
}

// The characters JavaScript's \s matches: what `htmlToText` collapses.
function isSpace(c) {
  return (
    c === 32 ||
    (c >= 9 && c <= 13) ||
    c === 0xa0 ||
    c === 0x1680 ||
    (c >= 0x2000 && c <= 0x200a) ||
    c === 0x2028 ||
    c === 0x2029 ||
    c === 0x202f ||
    c === 0x205f ||
    c === 0x3000 ||
    c === 0xfeff
  );
}

/**
 * The word count of `htmlToText(html)`, found in one pass without building the text: the editor
 * recounts a whole note, which may be very long, after every pause in typing. Tags and "&nbsp;"
 * separate words; every other character reference decodes to a character that does not.
 */
export function countWordsInHtml(html) {
  if (html === null || html === undefined) return 0;
  const s = String(html);
  let words = 0;
  let inWord = false;
  let tagsLeft = true; // false once a "<" has no ">" after it: no later "<" has one either
  for (let i = 0; i < s.length;) {
    const c = s.charCodeAt(i);
    if (c === 60 && tagsLeft) {
      const end = s.indexOf(">", i + 1);
      if (end >= 0) {
        inWord = false;
        i = end + 1;
        continue;
      }
      tagsLeft = false;
    } else if (c === 38 && s.slice(i, i + 6).toLowerCase() === "&nbsp;") {
      inWord = false;
      i += 6;
      continue;
    }
    if (isSpace(c)) inWord = false;
    else if (!inWord) {
      inWord = true;
      words += 1;
    }
    i += 1;
  }
  return words;
}

/** Minutes at 200 words a minute, rounded, at least 1 (an empty note reads in 1 minute). */
export function readingMinutes(words) {
  return Math.max(1, Math.round(words / WORDS_PER_MINUTE));
}

const numberFormats = new Map(); // locale → its formatter, made once: lists format thousands

// Group separators of the interface's own locales. Counts are written without Intl there: the
// first Intl.NumberFormat loads its locale data (60–80 ms), in front of the first list a start
// draws.
const GROUP_SEPARATORS = new Map([
  ["tr-TR", "."],
  ["en-US", ","],
]);

/** A number with the interface locale's digit grouping ("tr-TR": 12.345, "en-US": 12,345). */
export function formatCount(n, locale = globalThis.VeloraI18n?.locale ?? "tr-TR") {
  const separator = GROUP_SEPARATORS.get(locale);
  if (separator !== undefined && Number.isSafeInteger(n) && n >= 0)
    return String(n).replace(/\B(?=(\d{3})+$)/g, separator);
  let format = numberFormats.get(locale);
  if (!format) {
    format = new Intl.NumberFormat(locale);
    numberFormats.set(locale, format);
  }
  return format.format(n);
}

/** First 60 UTF-16 code units of the plain text, and "…" when there is more. */
export function previewOf(plainText) {
  const text = plainText.replace(SPACE_RUN, " ");
  return text.length > PREVIEW_LENGTH ? `${text.slice(0, PREVIEW_LENGTH)}…` : text;
}

// What is derived from a note's body, kept per note record while its content string stays the
// same: list redraws and search keystrokes then convert only the notes that changed.
const derived = new WeakMap();

function derivedOf(item) {
  const content = item?.content ?? "";
  let d = derived.get(item);
  if (!d || d.content !== content) {
    d = { content, text: htmlToText(content), lower: null, words: null };
    if (item && typeof item === "object") derived.set(item, d);
  }
  return d;
}

/**
 * A list that replaces another as a whole (another device's list from a poll, a restore) keeps
 * what was derived from each note whose body it holds unchanged, so the windows that read every
 * note (quick search, statistics) convert only the notes that changed.
 */
export function carryDerived(previous, next) {
  const before = new Map();
  for (const section of previous ?? [])
    for (const items of noteListsOf(section))
      for (const item of items) if (item?.id && derived.has(item)) before.set(item.id, item);
  if (before.size === 0) return;
  for (const section of next ?? [])
    for (const items of noteListsOf(section))
      for (const item of items) {
        const kept = derived.get(before.get(item?.id));
        if (kept && !derived.has(item) && (item.content ?? "") === kept.content)
          derived.set(item, kept);
      }
}

/** The plain text of a note's body. */
export const noteText = (item) => derivedOf(item).text;

// A list row needs only the start of a note's text: a long note's preview comes from the start of
// its markup (growing it while that holds too little text), so that drawing a row never converts
// megabytes. The margin keeps a reference cut at the end of a part out of the preview.
const PREVIEW_MARKUP_CHARS = 4096;
const PREVIEW_MARGIN = 16;

/** The start of `html`, less a tag the cut left open. */
function markupStart(html, size) {
  const start = html.slice(0, size);
  const open = start.lastIndexOf("<");
  return open > start.lastIndexOf(">") ? start.slice(0, open) : start;
}

/** The list preview of a note: `previewOf` its plain text. */
export function notePreview(item) {
  const content = typeof item?.content === "string" ? item.content : "";
  if (derived.get(item)?.content !== content)
    for (let size = PREVIEW_MARKUP_CHARS; size < content.length; size *= 4) {
      const text = htmlToText(markupStart(content, size));
      if (text.length > PREVIEW_LENGTH + PREVIEW_MARGIN) return previewOf(text);
    }
  return previewOf(noteText(item));
}

export function noteWordCount(item) {
  const d = derivedOf(item);
  d.words ??= countWords(d.text);
  return d.words;
}

/** The plain text of a note's body, lower-cased the Turkish way (the same length as the text). */
export function noteLowerText(item) {
  const d = derivedOf(item);
  d.lower ??= trLower(d.text);
  return d.lower;
}

/**
 * The notes that match a search text, in their own order: the Turkish lower-cased text found in
 * the title or in the plain text of the body. An empty search lets every note pass.
 */
export function filterNotes(items, query) {
  if (!query) return items;
  const q = trLower(query);
  return items.filter(
    (item) => trLower(item?.title).includes(q) || noteLowerText(item).includes(q),
  );
}
