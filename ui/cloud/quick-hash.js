// A cheap fingerprint of a value's JSON text, so an unchanged value is not pushed again.

/** djb2 (XOR form) over UTF-16 code units, base 36, then ":" and the text length. */
export function quickHash(text) {
  let h = 5381;
  for (let i = 0; i < text.length; i++) {
    h = (Math.imul(h, 33) ^ text.charCodeAt(i)) >>> 0;
  }
  return `${h.toString(36)}:${text.length}`;
}

/** The hash of a value's compact JSON text, or undefined when it cannot be serialised. */
export function hashValue(value) {
  try {
    const text = JSON.stringify(value);
    return text === undefined ? undefined : quickHash(text);
  } catch {
    return undefined;
  }
}
