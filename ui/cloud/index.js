// Starts the storage facade, sync and account vault for this page and publishes `api`,
// `veloraAuth` and `supa` on the window.
import { reloadAfterSave } from "../shared/reload-after-save.js";
import { uid } from "../shared/uid.js";
import { createCloud } from "./cloud.js";
import { createHistoryDb } from "./history/history-db.js";
import { createDeviceStore } from "./store/device-store.js";
import { installFlushTriggers, scheduleFirstFlush } from "./sync/flush-triggers.js";
import { inPageChannel, workerChannel } from "./sync/notes-channel.js";
import { createNotesEngine } from "./sync/notes-engine.js";
import { sendWithFetch } from "./sync/rows.js";
import { createWorkerSender } from "./workers/worker-sender.js";

export const VALUE_TOO_LARGE_EVENT = "velora:value-too-large";
export const DEVICE_WRITE_FAILED_EVENT = "velora:device-write-failed";

// The build bundles persist-worker.js and its modules into this one file.
const PERSIST_WORKER_URL = new URL("./workers/persist-worker.bundle.js", import.meta.url);

/**
 * The persistence worker the start page began to load (persist-worker-start.js), taken once:
 * null when there is none or it already failed to load.
 */
function takeEarlyWorker(win) {
  const early = win.veloraEarlyWorker;
  win.veloraEarlyWorker = undefined;
  if (!early) return null;
  if (!early.failed) return early.worker;
  early.worker.terminate();
  return null;
}

/**
 * Reads VELORA_CONFIG, the backend library loaded as `supabase` and the host bridge
 * `veloraNative`. Gives { api, veloraAuth, supa }, or null (and publishes nothing) when the
 * configuration or the library is missing.
 */
export function startCloud(win = window, { hostCommands } = {}) {
  const config = win.VELORA_CONFIG;
  if (!config) {
    console.log("[cloud-api] config bulunamadi");
    return null;
  }
  if (typeof win.supabase?.createClient !== "function") {
    console.log("[cloud-api] supabase SDK yuklenmedi");
    return null;
  }
  const isOnline = () => win.navigator.onLine !== false;
  const cloud = createCloud({
    config,
    createClient: win.supabase.createClient,
    native: win.veloraNative ?? null,
    hostCommands,
    getStorage: () => win.localStorage,
    getIndexedDB: () => win.indexedDB,
    win,
    isOnline,
    reload: () => reloadAfterSave(win),
    notesChannel: workerChannel({
      makeWorker: () =>
        takeEarlyWorker(win) ?? new win.Worker(PERSIST_WORKER_URL, { type: "module" }),
      fallback: () =>
        inPageChannel(
          createNotesEngine({
            device: createDeviceStore(() => win.indexedDB, win.IDBKeyRange),
            fetch: (...args) => win.fetch(...args),
            newId: uid,
            historyDb: createHistoryDb(() => win.indexedDB, win.IDBKeyRange),
          }),
        ),
    }),
    upload: createWorkerSender({
      makeWorker: () => new win.Worker(new URL("./workers/upload-worker.js", import.meta.url)),
      fallback: sendWithFetch((url, init) => win.fetch(url, init)),
    }),
    onTooLarge: (key) =>
      win.dispatchEvent(new win.CustomEvent(VALUE_TOO_LARGE_EVENT, { detail: { key } })),
    onDeviceFailed: () => win.dispatchEvent(new win.CustomEvent(DEVICE_WRITE_FAILED_EVENT)),
    listenStorage: (handler) =>
      win.addEventListener("storage", (event) => {
        if (event.storageArea === win.localStorage) handler(event);
      }),
  });
  const flush = () => cloud.flush.syncDirtyKeys();
  installFlushTriggers({
    flush,
    isOnline,
    onOnline: (handler) => win.addEventListener("online", handler),
    timers: win,
  });

  win.api = cloud.api;
  win.veloraAuth = cloud.veloraAuth;
  win.supa = cloud.supa;

  scheduleFirstFlush({ flush, isOnline, timers: win });
  return { api: cloud.api, veloraAuth: cloud.veloraAuth, supa: cloud.supa };
}
