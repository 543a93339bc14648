// A notes engine on a device of its own (fake IndexedDB, with the history's database) and without
// a backend: every request to the server fails as if offline. `ask(type, args)` sends one of the
// page's requests for account `ns`; `store(value)` saves the whole notebook.
import { IDBFactory, IDBKeyRange } from "fake-indexeddb";
import { createHistoryDb } from "../../../../ui/cloud/history/history-db.js";
import { createDeviceStore } from "../../../../ui/cloud/store/device-store.js";
import { createNotesEngine } from "../../../../ui/cloud/sync/notes-engine.js";

export function offlineEngine(ns) {
  const factory = new IDBFactory();
  const engine = createNotesEngine({
    device: createDeviceStore(() => factory, IDBKeyRange),
    fetch: async () => {
      throw new Error("offline");
    },
    newId: (p) => `${p}_${Math.random().toString(36).slice(2)}`,
    historyDb: createHistoryDb(() => factory, IDBKeyRange),
  });
  const ask = (type, args) => engine.handle(type, { ns, meta: {}, ...args });
  const store = (value) => ask("store", { key: "sections", change: { whole: value } });
  return { ask, store };
}
