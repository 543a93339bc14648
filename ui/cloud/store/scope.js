// Account-scoped access to the value store, held back until this page load's legacy migration ends.
import { namespacePrefixFor, storageKeyFor } from "./keys.js";

export function createScope({ device, getUid }) {
  let gate = Promise.resolve();
  // Counts local writes per storage key, so a push can tell whether the value it sent is still
  // the newest one on the device before it clears the pending mark.
  const writes = new Map();

  return {
    namespacePrefix: () => namespacePrefixFor(getUid()),
    nsKey: (key) => storageKeyFor(getUid(), key),
    /** No value is read or written before `ready` settles, whether it succeeds or fails. */
    holdUntil(ready) {
      gate = Promise.resolve(ready).then(
        () => undefined,
        () => undefined,
      );
    },
    /** Settles when the store may be used. */
    ready: () => gate,
    writeMark: (key) => writes.get(storageKeyFor(getUid(), key)) ?? 0,
    async localGet(key) {
      await gate;
      return device.rawLocalGet(storageKeyFor(getUid(), key));
    },
    /** Whether a value is stored under `key`, without reading it. */
    async localHas(key) {
      await gate;
      return device.rawLocalHas(storageKeyFor(getUid(), key));
    },
    /** Gives the write mark of this write once it is stored. */
    async localSet(key, value) {
      await gate;
      const storageKey = storageKeyFor(getUid(), key);
      const mark = (writes.get(storageKey) ?? 0) + 1;
      writes.set(storageKey, mark);
      await device.rawLocalSet(storageKey, value);
      return mark;
    },
  };
}
