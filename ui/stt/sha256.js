// SHA-256 by the engine core, for pages without a digest function (no crypto.subtle).
import { asBytes } from "./typed-arrays.js";

const BLOCK = 1 << 20; // bytes copied into the core per update

/** The 32-byte SHA-256 digest of the bytes. */
export function sha256Digest({ calls, heap }, data) {
  const bytes = asBytes(data);
  const hash = calls.vesmo_sha256_new();
  const buffer = calls.vesmo_alloc(BLOCK);
  const digest = calls.vesmo_alloc(32);
  try {
    for (let at = 0; at < bytes.length; at += BLOCK) {
      const part = bytes.subarray(at, at + BLOCK);
      heap.bytes(buffer, part.length).set(part);
      calls.vesmo_sha256_update(hash, buffer, part.length);
    }
    calls.vesmo_sha256_finish(hash, digest);
    return heap.bytes(digest, 32).slice();
  } finally {
    calls.vesmo_free(buffer);
    calls.vesmo_free(digest);
  }
}
