// Identifiers of sections, groups, notes and stored records, made by the workspace and by the
// persistence layer alike.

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
