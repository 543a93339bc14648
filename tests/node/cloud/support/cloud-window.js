// One device (shared local storage and IndexedDB, its own network) and the windows opened on it,
// each running the real store, facade and vault with the official backend client.
import { createClient } from "@supabase/supabase-js";
import { IDBFactory } from "fake-indexeddb";
import { createCloud } from "../../../../ui/cloud/cloud.js";
import { MemoryStorage } from "./memory-storage.js";
import { createNetwork } from "./network.js";

export function createDevice() {
  return { storage: new MemoryStorage(), idb: new IDBFactory(), net: createNetwork(), windows: [] };
}

/**
 * Opens a window (a page load) on the device. `native` stands for the host bridge.
 * Returns the cloud objects plus what the page would have done: reloads, too-large reports,
 * scheduled retries.
 */
export function openWindow(device, server, { native = null } = {}) {
  const page = { reloads: 0, tooLarge: [], retries: 0 };
  const cloud = createCloud({
    config: { supabaseUrl: server.url, supabaseKey: server.publishableKey, oauthRedirect: "" },
    createClient,
    native,
    getStorage: () => device.storage,
    getIndexedDB: () => device.idb,
    win: {},
    isOnline: () => device.net.online,
    reload: () => {
      page.reloads++;
    },
    onTooLarge: (key) => page.tooLarge.push(key),
    fetch: (...args) => device.net.fetch(...args),
    schedule: () => {
      page.retries++;
    },
  });
  const win = { ...cloud, page };
  device.windows.push(win);
  return win;
}

export async function closeDevice(device) {
  for (const w of device.windows) {
    await w.supa.auth.stopAutoRefresh();
  }
}
