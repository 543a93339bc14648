// Note markup as Markdown or plain text in this page: parsed by the page's own parser into a
// detached document (nothing in it loads or runs), then read by the tree walks.

import { markdownOfTree, plainTextOfTree } from "./html-to-markdown.js";
import { sanitizeHtml } from "./sanitize.js";

let parser = null;

/** The body of a detached document holding `html`. */
export function parseHtml(html) {
  parser ??= new globalThis.DOMParser();
  return parser.parseFromString(String(html ?? ""), "text/html").body;
}

/** Markdown of note markup; the markup is cleaned first, as every note's is before display. */
export function htmlToMarkdown(html) {
  return markdownOfTree(parseHtml(sanitizeHtml(html)));
}

export function htmlToPlainText(html) {
  return plainTextOfTree(parseHtml(html));
}
