// Plain text of note markup and what is derived from it: list previews, searches, word counts and
// reading time. Nothing here builds a document: these run for every row on every redraw and on
// every search keystroke.

import { trLower } from "./text.js";

const WORDS_PER_MINUTE = 200;
const PREVIEW_LENGTH = 60;

// Line breaks, closing block tags and every other tag all become a space, so one pattern covers
// them: from "<" to the next ">".
const TAG = /<[^>]*>/g;
const ENTITIES = [
  [/&nbsp;/gi, " "],
  // "&amp;" first: an escaped "&amp;lt;" then reads as a plain "<", as the editor wrote it.
  [/&amp;/gi, "&"],
  [/&lt;/gi, "<"],
  [/&gt;/gi, ">"],
  [/&quot;/gi, '"'],
  [/&#39;/gi, "'"],
];
const SPACE_RUN = /\s+/g;

/** Plain text of an HTML fragment; other character references stay as they are. */
export function htmlToText(html) {
  if (html === null || html === undefined) return "";
  let text = String(html).replace(TAG, " ");
  for (const [pattern, char] of ENTITIES) text = text.replace(pattern, char);
  return text.replace(SPACE_RUN, " ").trim();
}

export const stripHtml = htmlToText;

export function countWords(text) {
  if (!text) return 0;
  return text.split(" ").filter((piece) => piece !== "").length;
}

export function countWordsInHtml(html) {
  return countWords(htmlToText(html));
}

/** Minutes at 200 words a minute, rounded, at least 1 (an empty note reads in 1 minute). */
export function readingMinutes(words) {
  return Math.max(1, Math.round(words / WORDS_PER_MINUTE));
}

/** A number with the interface locale's digit grouping ("tr-TR": 12.345, "en-US": 12,345). */
export function formatCount(n, locale = globalThis.VeloraI18n?.locale ?? "tr-TR") {
  return Number(n).toLocaleString(locale);
}

/** First 60 UTF-16 code units of the plain text, and "…" when there is more. */
export function previewOf(plainText) {
  const text = plainText.replace(SPACE_RUN, " ");
  return text.length > PREVIEW_LENGTH ? `${text.slice(0, PREVIEW_LENGTH)}…` : text;
}

/**
 * The notes that match a search text, in their own order: the Turkish lower-cased text found in
 * the title or in the plain text of the body. An empty search lets every note pass.
 */
export function filterNotes(items, query, textOf = (item) => htmlToText(item?.content)) {
  if (!query) return items;
  const q = trLower(query);
  return items.filter((item) => trLower(item?.title).includes(q) || trLower(textOf(item)).includes(q));
}
