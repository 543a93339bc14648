// The persistence worker: owns the device copy of the notes and the trash and does their storing,
// serialising, hashing, downloading, merging and uploading off the page's thread (notes-engine.js).
// Each message { id, type, args } is answered with { id, result } or { id, error }; a request that
// answers in parts sends { id, progress } before.
import { uid } from "../../shared/uid.js";
import { createHistoryDb } from "../history/history-db.js";
import { createDeviceStore } from "../store/device-store.js";
import { createNotesEngine } from "../sync/notes-engine.js";

const engine = createNotesEngine({
  device: createDeviceStore(() => self.indexedDB, self.IDBKeyRange),
  fetch: (...args) => self.fetch(...args),
  newId: uid,
  historyDb: createHistoryDb(() => self.indexedDB, self.IDBKeyRange),
});

self.onmessage = async ({ data: { id, type, args } }) => {
  try {
    const result = await engine.handle(type, args, (progress) =>
      self.postMessage({ id, progress }),
    );
    self.postMessage({ id, result });
  } catch (e) {
    self.postMessage({ id, error: e?.message ?? String(e) });
  }
};
