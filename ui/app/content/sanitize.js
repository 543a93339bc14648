// The markup cleaner for note content. Built on DOMPurify so that the parser-level defences
// against markup that changes meaning when parsed again (mutation XSS, namespace confusion) come
// from a maintained library; the configuration below narrows it to what a note may hold.

import createPurifier from "../../vendor/purify.es.mjs";
import { escapeHtml } from "../rules/text.js";

export const NOTE_ELEMENTS = [
  "p",
  "div",
  "br",
  "b",
  "strong",
  "i",
  "em",
  "u",
  "s",
  "strike",
  "h1",
  "h2",
  "h3",
  "ul",
  "ol",
  "li",
  "blockquote",
  "a",
  "img",
  "code",
  "pre",
  "mark",
  "span",
  "hr",
  "sub",
  "sup",
  "table",
  "thead",
  "tbody",
  "tr",
  "td",
  "th",
];
// Removed together with everything inside them; every other element outside the list is
// replaced by its children.
export const DROPPED_WITH_CONTENT = ["script", "style", "iframe", "object", "embed"];

const URL_PREFIXES = {
  href: ["http:", "https:", "mailto:", "#"],
  src: ["data:image/", "http:", "https:", "blob:"],
};

/** The address as written must begin with an allowed prefix (letter case aside). */
export function allowedUrl(attribute, value) {
  const lower = String(value).toLowerCase();
  return URL_PREFIXES[attribute].some((prefix) => lower.startsWith(prefix));
}

const CONFIG = {
  ALLOWED_TAGS: NOTE_ELEMENTS,
  ALLOWED_ATTR: ["href", "src", "alt", "title"],
  ALLOW_DATA_ATTR: false,
  ALLOW_ARIA_ATTR: false,
  ALLOW_UNKNOWN_PROTOCOLS: false,
  KEEP_CONTENT: true,
  FORBID_CONTENTS: DROPPED_WITH_CONTENT,
  // The library's own address test; the stricter per-attribute prefixes are applied in the hook.
  ALLOWED_URI_REGEXP: /^(?:https?:|mailto:|#|data:image\/|blob:)/i,
};

function configuredPurifier(win) {
  const p = createPurifier(win);
  p.addHook("uponSanitizeAttribute", (_node, data) => {
    if (
      (data.attrName === "href" || data.attrName === "src") &&
      !allowedUrl(data.attrName, data.attrValue)
    ) {
      data.keepAttr = false;
    }
  });
  p.addHook("afterSanitizeAttributes", (node) => {
    if (node.nodeName === "A" && node.hasAttribute("href")) {
      node.setAttribute("target", "_blank");
      node.setAttribute("rel", "noopener noreferrer");
    }
  });
  return p;
}

/**
 * The cleaner working in `win`. Where no separate inert document can be made there for the work,
 * it gives the input back escaped as text, so that nothing in it can act.
 */
export function createSanitizer(win) {
  let purifier = null;
  return (html) => {
    if (html === null || html === undefined || html === "") return "";
    try {
      purifier ??= configuredPurifier(win);
      if (!purifier.isSupported) return escapeHtml(html);
      return purifier.sanitize(String(html), CONFIG);
    } catch {
      return escapeHtml(html);
    }
  };
}

let pageSanitizer = null;

/** Cleans an HTML fragment for storage and display in this page. */
export function sanitizeHtml(html) {
  pageSanitizer ??= createSanitizer(globalThis.window);
  return pageSanitizer(html);
}
