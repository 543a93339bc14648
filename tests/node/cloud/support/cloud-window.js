// One device (shared local storage and IndexedDB, its own network) and the windows opened on it,
// each running the real store, facade and vault with the official backend client.
import { after, before } from "node:test";
import { createClient } from "@supabase/supabase-js";
import { IDBFactory, IDBKeyRange } from "fake-indexeddb";
import { createCloud } from "../../../../ui/cloud/cloud.js";
import { isNotesKey, namespacePrefixFor } from "../../../../ui/cloud/store/keys.js";
import { createNotesEngine } from "../../../../ui/cloud/sync/notes-engine.js";
import { waitForCode } from "../../../support/outbox.js";
import { startServer } from "../../../support/server.js";
import { MemoryStorage } from "./memory-storage.js";
import { createNetwork } from "./network.js";

// Node 20 has no WebSocket; the application never opens a realtime channel, so the client only
// needs a constructor to hold.
class NoWebSocket {}
const createNodeClient = (url, key, options) =>
  createClient(url, key, { ...options, realtime: { transport: NoWebSocket } });

export function createDevice() {
  return { storage: new MemoryStorage(), idb: new IDBFactory(), net: createNetwork(), windows: [] };
}

/**
 * Opens a window (a page load) on the device. `native` stands for the host bridge,
 * `hostCommands` for the page's host commands.
 * Returns the cloud objects plus what the page would have done: reloads, too-large reports,
 * scheduled retries.
 */
export function openWindow(device, server, { native = null, hostCommands } = {}) {
  const page = { reloads: 0, tooLarge: [], retries: 0, deviceFailed: 0 };
  const cloud = createCloud({
    config: { supabaseUrl: server.url, supabaseKey: server.publishableKey, oauthRedirect: "" },
    createClient: createNodeClient,
    native,
    hostCommands,
    getStorage: () => device.storage,
    getIndexedDB: () => device.idb,
    keyRange: IDBKeyRange,
    win: {},
    isOnline: () => device.net.online,
    reload: () => {
      page.reloads++;
    },
    onTooLarge: (key) => page.tooLarge.push(key),
    onDeviceFailed: () => page.deviceFailed++,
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

/**
 * One server for the test file and the devices its tests make, all closed after the file:
 * `bed.server` once the file's tests run, `bed.device()` for a new device.
 */
export function cloudTestbed() {
  const devices = [];
  const bed = {
    server: null,
    device() {
      const d = createDevice();
      devices.push(d);
      return d;
    },
  };
  before(async () => {
    bed.server = await startServer({ ui: null });
  });
  after(async () => {
    for (const d of devices) await closeDevice(d);
    await bed.server?.stop();
  });
  return bed;
}

/** Signs the window in to `email` by a code from the outbox, as the sign-in screen does. */
export async function signInByCode(win, server, email) {
  const sent = await win.veloraAuth.sendOtp(email);
  if (!sent.ok) throw new Error(`sendOtp: ${sent.error}`);
  const verified = await win.veloraAuth.verifyOtp(email, await waitForCode(server.dataDir, email));
  if (!verified.ok) throw new Error(`verifyOtp: ${verified.error}`);
  return verified.session;
}

/**
 * Signs the window in to the account `other` runs for, with that account's tokens (a second
 * device of the same account; a new code could be asked for only once a minute per address).
 */
export async function signInLike(win, other) {
  const session = await other.veloraAuth.getSession();
  const { error } = await win.supa.auth.setSession({
    access_token: session.access_token,
    refresh_token: session.refresh_token,
  });
  if (error) throw new Error(`setSession: ${error.message}`);
}

/**
 * The value of `key` as the device holds it for the account `uid` (default: the window's), read
 * afresh from the value store: the notes and the trash through a new notes engine.
 */
export async function storedValue(win, key, uid = win.veloraAuth.getActiveUid()) {
  const ns = namespacePrefixFor(uid);
  if (!isNotesKey(key)) return win.device.rawLocalGet(ns + key);
  const engine = createNotesEngine({
    device: win.device,
    fetch: () => Promise.reject(new TypeError("offline")),
    newId: (prefix) => `${prefix}_test`,
  });
  return (await engine.handle("value", { ns, key })).value;
}
