// Small text helpers shared by every workspace module: identifiers, markup escaping and the
// Turkish lower-casing that all searches and name comparisons use.

const BASE36 = "0123456789abcdefghijklmnopqrstuvwxyz";

function randomBase36(length) {
  const bytes = new Uint8Array(length);
  globalThis.crypto.getRandomValues(bytes);
  let out = "";
  // 252 is the largest multiple of 36 below 256; rejecting above it keeps the draw uniform.
  for (let i = 0; i < length; i += 1) {
    let b = bytes[i];
    while (b >= 252) b = globalThis.crypto.getRandomValues(new Uint8Array(1))[0];
    out += BASE36[b % 36];
  }
  return out;
}

/** `s_lx3k9a0b_4f7q2z`: prefix, creation time in base 36, six random base-36 characters. */
export function uid(prefix) {
  return `${prefix}_${Date.now().toString(36)}_${randomBase36(6)}`;
}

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
