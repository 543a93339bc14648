// The value store on the device: IndexedDB database "velora", object store "kv", values kept
// as structured values under full storage keys (u/{uid}/{key}).

import { settle } from "./idb-request.js";

const DB_NAME = "velora";
const STORE = "kv";
// Puts a write issues in one go; copying one note's record in takes about 0.2 ms here.
const PUTS_PER_SLICE = 200;

/**
 * `getFactory` returns the IDBFactory (may throw or give nothing when unavailable); `keyRange` is
 * the IDBKeyRange of the same implementation.
 */
export function createDeviceStore(getFactory, keyRange = globalThis.IDBKeyRange) {
  // One connection is kept for the page; a failed open is retried by the next operation.
  let opening = null;

  // Opened at whatever version it has; a database "velora" without its store (left so by some
  // other page or an interrupted set-up) gets the store in one version up rather than failing
  // every write.
  function open() {
    if (opening) return opening;
    opening = openAt(undefined);
    opening.catch(() => {
      opening = null;
    });
    return opening;
  }

  function openAt(version) {
    return new Promise((resolve, reject) => {
      const factory = getFactory();
      if (!factory) throw new Error("IndexedDB unavailable");
      const request =
        version === undefined ? factory.open(DB_NAME) : factory.open(DB_NAME, version);
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(STORE)) db.createObjectStore(STORE);
      };
      request.onsuccess = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(STORE)) {
          db.close();
          openAt(db.version + 1).then(resolve, reject);
          return;
        }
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

  /**
   * Runs `work(store)` in one transaction; settles when the transaction has completed. Work that
   * throws part way undoes what it had asked for.
   */
  async function batch(mode, work) {
    const db = await open();
    const tx = db.transaction(STORE, mode);
    const done = new Promise((resolve, reject) => {
      tx.oncomplete = resolve;
      tx.onabort = tx.onerror = () => reject(tx.error ?? new Error("IndexedDB transaction failed"));
    });
    let result;
    try {
      result = work(tx.objectStore(STORE));
    } catch (error) {
      done.catch(() => {});
      tx.abort();
      throw error;
    }
    await done;
    return result;
  }

  return {
    /** Values of several keys (null for a missing one), read together; rejects on failure. */
    async rawGetMany(storageKeys) {
      const requests = await batch("readonly", (store) => storageKeys.map((k) => store.get(k)));
      return requests.map((r) => r.result ?? null);
    },
    /** { keys, values } of every entry whose key begins with `prefix`; rejects on failure. */
    async rawRange(prefix) {
      const range = keyRange.bound(prefix, `${prefix}\uffff`);
      const [keys, values] = await batch("readonly", (store) => [
        store.getAllKeys(range),
        store.getAll(range),
      ]);
      return { keys: keys.result, values: values.result };
    },
    /**
     * Puts ([key, value] pairs) and deletes (keys) in one transaction: all of them are stored, or
     * none (the returned promise then rejects). The puts go in slices, each issued when the one
     * before has been stored: the transaction stays one, and the thread answers other requests
     * between slices (copying a first start's ten thousand notes in takes seconds).
     */
    async rawWrite(puts, deletes = []) {
      await batch("readwrite", (store) => {
        for (const key of deletes) store.delete(key);
        let next = 0;
        const putSlice = () => {
          const end = Math.min(next + PUTS_PER_SLICE, puts.length);
          let last = null;
          for (; next < end; next += 1) last = store.put(puts[next][1], puts[next][0]);
          if (last && next < puts.length) last.onsuccess = putSlice;
        };
        putSlice();
      });
    },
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
