// Local-storage primitives that never throw: storage may be full, disabled or missing.

/**
 * `getStorage` returns the Storage object to use; it may throw (a browser with storage
 * disabled throws on the very access), which counts as storage being unavailable.
 */
export function createLocalStorage(getStorage) {
  const storage = () => {
    try {
      return getStorage() ?? null;
    } catch {
      return null;
    }
  };
  return {
    lsGet(key) {
      try {
        return storage()?.getItem(key) ?? null;
      } catch {
        return null;
      }
    },
    lsSet(key, value) {
      try {
        const s = storage();
        if (!s) return false;
        s.setItem(key, String(value));
        return true;
      } catch {
        return false;
      }
    },
    lsRemove(key) {
      try {
        storage()?.removeItem(key);
      } catch {
        // nothing to undo
      }
    },
    lsKeys() {
      try {
        const s = storage();
        if (!s) return [];
        const keys = [];
        for (let i = 0; i < s.length; i++) {
          const k = s.key(i);
          if (k !== null) keys.push(k);
        }
        return keys;
      } catch {
        return [];
      }
    },
  };
}
