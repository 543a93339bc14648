// The value store on the device: IndexedDB database "velora", object store "kv", values kept
// as structured values under full storage keys (u/{uid}/{key}).

const DB_NAME = "velora";
const DB_VERSION = 1;
const STORE = "kv";

const settle = (request) =>
  new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("IndexedDB request failed"));
  });

/** `getFactory` returns the IDBFactory (may throw or give nothing when unavailable). */
export function createDeviceStore(getFactory) {
  // One connection is kept for the page; a failed open is retried by the next operation.
  let opening = null;

  function open() {
    if (opening) return opening;
    opening = new Promise((resolve, reject) => {
      const factory = getFactory();
      if (!factory) throw new Error("IndexedDB unavailable");
      const request = factory.open(DB_NAME, DB_VERSION);
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(STORE)) db.createObjectStore(STORE);
      };
      request.onsuccess = () => {
        const db = request.result;
        // Another page upgrading the database must not be blocked by this connection.
        db.onversionchange = () => {
          db.close();
          opening = null;
        };
        db.onclose = () => {
          opening = null;
        };
        resolve(db);
      };
      request.onerror = () => reject(request.error ?? new Error("IndexedDB open failed"));
      request.onblocked = () => reject(new Error("IndexedDB open blocked"));
    });
    opening.catch(() => {
      opening = null;
    });
    return opening;
  }

  async function run(mode, makeRequest) {
    const db = await open();
    const tx = db.transaction(STORE, mode);
    const done =
      mode === "readwrite"
        ? new Promise((resolve, reject) => {
            tx.oncomplete = resolve;
            tx.onabort = tx.onerror = () =>
              reject(tx.error ?? new Error("IndexedDB transaction failed"));
          })
        : null;
    const result = await settle(makeRequest(tx.objectStore(STORE)));
    if (done) await done;
    return result;
  }

  async function keysByCursor(store) {
    return new Promise((resolve, reject) => {
      const keys = [];
      const request = store.openKeyCursor ? store.openKeyCursor() : store.openCursor();
      request.onsuccess = () => {
        const cursor = request.result;
        if (!cursor) return resolve(keys);
        keys.push(cursor.key);
        cursor.continue();
      };
      request.onerror = () => reject(request.error);
    });
  }

  return {
    async rawLocalGet(storageKey) {
      try {
        const value = await run("readonly", (store) => store.get(storageKey));
        return value ?? null;
      } catch {
        return null;
      }
    },
    /** False as well when the store cannot be read, as `rawLocalGet` then gives null. */
    async rawLocalHas(storageKey) {
      try {
        return (await run("readonly", (store) => store.count(storageKey))) > 0;
      } catch {
        return false;
      }
    },
    /** Rejects when the value could not be written. */
    async rawLocalSet(storageKey, value) {
      await run("readwrite", (store) => store.put(value, storageKey));
    },
    async rawLocalDelete(storageKey) {
      try {
        await run("readwrite", (store) => store.delete(storageKey));
      } catch {
        // a value that cannot be deleted stays; nothing reads it once its namespace is gone
      }
    },
    async rawLocalKeys() {
      try {
        const db = await open();
        const store = db.transaction(STORE, "readonly").objectStore(STORE);
        if (typeof store.getAllKeys === "function") return await settle(store.getAllKeys());
        return await keysByCursor(store);
      } catch {
        return [];
      }
    },
  };
}
