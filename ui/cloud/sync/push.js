// Pushing one value to its backend row, shared by `save` and the flush.

/**
 * `onTooLarge(key)` is told once per key and value when the backend refuses the value as too
 * large (HTTP 413); such a value stays pending on the device and is not sent again this page load.
 */
export function createPusher({ rows, book, scope, onTooLarge, now = Date.now }) {
  // Hash of the value last pushed per key in this page load (memory only, so the first save of a
  // key after a reload always pushes).
  const lastPushed = new Map();
  const tooLarge = new Set();
  // One push per key at a time: two uploads of one key racing could land in the wrong order.
  const queues = new Map();

  const tooLargeId = (key, hash) => `${key}\n${hash}`;

  /** Clears the pending mark only when no newer local write happened since `mark` was taken. */
  function cleanIfUnchanged(key, mark) {
    if (scope.writeMark(key) === mark) book.markClean(key);
  }

  async function pushNow(key, text, hash, mark) {
    const at = now();
    const result = await rows.upsert(key, text, new Date(at).toISOString());
    if (result.ok) {
      cleanIfUnchanged(key, mark);
      lastPushed.set(key, hash);
      const meta = book.getMeta(key);
      book.setMeta(key, { ...meta, cloudUpdatedAt: at });
      return { ok: true };
    }
    if (result.status === 413) {
      const id = tooLargeId(key, hash);
      if (hash !== undefined && !tooLarge.has(id)) {
        tooLarge.add(id);
        onTooLarge?.(key);
      }
      return { ok: false, tooLarge: true, error: result.error };
    }
    return { ok: false, error: result.error };
  }

  return {
    lastPushed,
    cleanIfUnchanged,
    isTooLarge: (key, hash) => hash !== undefined && tooLarge.has(tooLargeId(key, hash)),
    /**
     * `text` is the value's compact JSON text and `hash` its hash (both undefined when the value
     * cannot be serialised); `mark` is the key's write mark taken when the value was read or
     * written locally.
     */
    push(key, text, hash, mark) {
      const run = (queues.get(key) ?? Promise.resolve()).then(() => pushNow(key, text, hash, mark));
      const tail = run.then(
        () => undefined,
        () => undefined,
      );
      queues.set(key, tail);
      tail.then(() => {
        if (queues.get(key) === tail) queues.delete(key);
      });
      return run;
    },
  };
}
