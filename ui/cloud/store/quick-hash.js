// A cheap fingerprint of a value's JSON text, so an unchanged value is not pushed again.

/** djb2 (XOR form) over UTF-16 code units, base 36, then ":" and the text length. */
export function quickHash(text) {
  let h = 5381;
  for (let i = 0; i < text.length; i++) {
    h = (Math.imul(h, 33) ^ text.charCodeAt(i)) >>> 0;
  }
  return `${h.toString(36)}:${text.length}`;
}

/**
 * A value's compact JSON text and its hash, both undefined when it cannot be serialised. The one
 * text serves the hash and the upload body, so a large value is serialised once per push.
 */
export function serializeValue(value) {
  let text;
  try {
    text = JSON.stringify(value);
  } catch {
    text = undefined;
  }
  return text === undefined ? { text, hash: undefined } : { text, hash: quickHash(text) };
}
