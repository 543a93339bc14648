// Small text helpers shared by every workspace module: markup escaping and the Turkish
// lower-casing that all searches and name comparisons use.

const HTML_ESCAPES = [
  [/&/g, "&amp;"],
  [/</g, "&lt;"],
  [/>/g, "&gt;"],
  [/"/g, "&quot;"],
  [/'/g, "&#39;"],
];

export function escapeHtml(value) {
  if (value === null || value === undefined) return "";
  let text = String(value);
  for (const [pattern, entity] of HTML_ESCAPES) text = text.replace(pattern, entity);
  return text;
}

/** Lower-cases with Turkish rules: İ → i and I → ı, independent of the platform's locale data. */
export function trLower(value) {
  if (value === null || value === undefined) return "";
  return String(value).replace(/İ/g, "i").replace(/I/g, "ı").toLowerCase();
}
