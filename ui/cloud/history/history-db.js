// The version history's own IndexedDB database, "velora-history", apart from the notes' "velora":
// the notes' start never opens it. Object stores:
//   versions  one record per version (no body): keyPath "id"; indexes "note" [ns, noteId, at]
//             and "age" [ns, at]
//   bodies    a version's body around its images, by version id
//   images    an image of any version, once per account and content digest: key [ns, digest],
//             value { refs, bytes } (how many version bodies hold it, and its length)
//   imageData the image itself (its data URL), under the same key
//   accounts  per account namespace: { bytes } held by its versions and images

const DB_NAME = "velora-history";
const DB_VERSION = 1;
export const STORES = ["versions", "bodies", "images", "imageData", "accounts"];

/** `getFactory` gives the IDBFactory; `keyRange` the IDBKeyRange of the same implementation. */
export function createHistoryDb(getFactory, keyRange = globalThis.IDBKeyRange) {
  let opening = null;

  function open() {
    if (opening) return opening;
    opening = new Promise((resolve, reject) => {
      const factory = getFactory();
      if (!factory) throw new Error("IndexedDB unavailable");
      const r = factory.open(DB_NAME, DB_VERSION);
      r.onupgradeneeded = () => {
        const db = r.result;
        const versions = db.createObjectStore("versions", { keyPath: "id" });
        versions.createIndex("note", ["ns", "noteId", "at"]);
        versions.createIndex("age", ["ns", "at"]);
        db.createObjectStore("bodies");
        db.createObjectStore("images");
        db.createObjectStore("imageData");
        db.createObjectStore("accounts");
      };
      r.onsuccess = () => {
        const db = r.result;
        db.onversionchange = () => {
          db.close();
          opening = null;
        };
        db.onclose = () => (opening = null);
        resolve(db);
      };
      r.onerror = () => reject(r.error ?? new Error("IndexedDB open failed"));
      r.onblocked = () => reject(new Error("IndexedDB open blocked"));
    });
    opening.catch(() => (opening = null));
    return opening;
  }

  return {
    /** Every key of account `ns` in an index or store keyed by [ns, …]. */
    accountRange: (ns) => keyRange.bound([ns], [ns, []]),
    /** The versions of one note in the "note" index, oldest first. */
    noteRange: (ns, noteId) => keyRange.bound([ns, noteId], [ns, noteId, []]),
    /** Versions of account `ns` in the "age" index recorded before `ms`. */
    olderThan: (ns, ms) => keyRange.bound([ns, -Infinity], [ns, ms], false, true),
    /**
     * Runs `work(stores)` in one transaction over all stores and settles once it has completed
     * with what `work` gave. `work` may await requests of the transaction, nothing else.
     */
    async run(mode, work) {
      const db = await open();
      const tx = db.transaction(STORES, mode);
      const done = new Promise((resolve, reject) => {
        tx.oncomplete = resolve;
        tx.onabort = tx.onerror = () =>
          reject(tx.error ?? new Error("IndexedDB transaction failed"));
      });
      const stores = Object.fromEntries(STORES.map((name) => [name, tx.objectStore(name)]));
      let result;
      try {
        result = await work(stores);
      } catch (error) {
        done.catch(() => {});
        try {
          tx.abort();
        } catch {
          // already finished
        }
        throw error;
      }
      await done;
      return result;
    },
  };
}
