// A fingerprint for telling note versions apart in a merge, where a collision would hide an edit:
// djb2 and FNV-1a over UTF-16 code units together (64 bits), and the length.
export function contentHash(text) {
  let a = 5381;
  let b = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    a = (Math.imul(a, 33) ^ c) >>> 0;
    b = Math.imul(b ^ c, 0x01000193) >>> 0;
  }
  return `${a.toString(36)}.${b.toString(36)}:${text.length}`;
}
