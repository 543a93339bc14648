// Plain text of note markup, made by text replacements alone (no document is built): the
// workspace's previews, searches and counts, and the persistence worker's version history.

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
