// Puts the local store, the sync facade and the account vault together for one page load.
// Everything the browser provides comes in as an argument, so the whole of it runs in node too.
import { uid as newId } from "../shared/uid.js";
import { createActiveAccount } from "./accounts/active-account.js";
import { createAuthFacade } from "./accounts/auth-facade.js";
import { createAuthStorage } from "./accounts/auth-storage.js";
import { createBackendClient } from "./sync/backend.js";
import { createBookkeeping } from "./store/bookkeeping.js";
import { createDeviceStore } from "./store/device-store.js";
import { createFacade } from "./facade.js";
import { createHistoryClient } from "./history/history-client.js";
import { createHistoryDb } from "./history/history-db.js";
import { createFlusher } from "./sync/flush.js";
import { LAST_UID_KEY } from "./store/keys.js";
import { migrateLegacyLocalData, settleLegacyOwner } from "./store/legacy-migration.js";
import { migrateLegacyAuthToken } from "./accounts/legacy-session.js";
import { createLocalStorage } from "./store/local-storage.js";
import { inPageChannel } from "./sync/notes-channel.js";
import { createNotesClient } from "./sync/notes-client.js";
import { createNotesEngine } from "./sync/notes-engine.js";
import { createPusher } from "./sync/push.js";
import { createRows, sendWithFetch } from "./sync/rows.js";
import { createScope } from "./store/scope.js";
import { createShares } from "./sync/shares.js";
import { SAVE_RETRY_MS, createSync } from "./sync/sync.js";
import { createVault } from "./accounts/vault.js";

/**
 * config: VELORA_CONFIG; createClient: the backend library's factory; native: the host bridge
 * or null; hostCommands: the host commands the facade also offers (see facade.js); getStorage /
 * getIndexedDB: local storage and the IndexedDB factory; win: the page's window (its address);
 * isOnline, reload; onTooLarge(key): a value the backend refused as too large; onDeviceFailed():
 * a value the device store could not write (it is still pushed);
 * listenStorage(handler): other windows' local-storage changes; fetch: optional, for the backend
 * client and the row uploads; upload: optional, the sender of the row uploads alone (`send` of
 * rows.js; off the main thread in a browser); schedule: the timer for the retry after a failed
 * push; keyRange: the IDBKeyRange of the IndexedDB in use; notesChannel: optional, the line to
 * the notes engine (notes-channel.js; the persistence worker in a browser), else an engine on
 * the page.
 */
export function createCloud({
  config,
  createClient,
  native = null,
  hostCommands,
  getStorage,
  getIndexedDB,
  win = globalThis,
  isOnline,
  reload,
  onTooLarge,
  onDeviceFailed,
  listenStorage = () => {},
  fetch,
  upload,
  schedule = (fn, ms) => setTimeout(fn, ms),
  keyRange = globalThis.IDBKeyRange,
  notesChannel,
}) {
  const ls = createLocalStorage(getStorage);
  const active = createActiveAccount();
  const device = createDeviceStore(getIndexedDB, keyRange);
  const scope = createScope({ device, getUid: active.get });
  const book = createBookkeeping(ls, active.get);
  let flush = null;
  const vault = createVault({ ls, active, syncNow: () => flush.syncDirtyKeys(), reload, isOnline });

  listenStorage((event) => vault.onStorageChange(event));

  migrateLegacyAuthToken(ls, config.supabaseUrl, vault.archiveSession);
  vault.resolveInitialActiveUid();

  const desktop = typeof native?.googleSignIn === "function";
  const storage = createAuthStorage(ls, vault.archiveSession);
  const client = createBackendClient({ createClient, config, storage, desktop, fetch });
  vault.attachClient(client);
  client.auth.onAuthStateChange((event, session) => vault.onClientEvent(event, session));

  const uid = active.get();
  const lastUidAtStart = ls.lsGet(LAST_UID_KEY);
  scope.holdUntil(
    migrateLegacyLocalData({ ls, device, uid, lastUidAtStart }).catch((e) =>
      console.warn("[migrate] eski yerel veri tasinamadi:", e?.message ?? e),
    ),
  );

  const send = upload ?? (fetch ? sendWithFetch(fetch) : undefined);
  const rows = createRows({ client, getUid: active.get, config, send });
  const pusher = createPusher({ rows, book, scope, onTooLarge });
  const channel =
    notesChannel ??
    inPageChannel(
      createNotesEngine({
        device,
        fetch: fetch ?? ((...a) => globalThis.fetch(...a)),
        newId,
        historyDb: createHistoryDb(getIndexedDB, keyRange),
      }),
    );
  const notes = createNotesClient({
    channel,
    scope,
    book,
    getUid: active.get,
    auth: () => rows.auth(),
    onPending: () => schedule(() => flush.syncDirtyKeys(), SAVE_RETRY_MS),
    onTooLarge,
    onDeviceFailed,
  });
  flush = createFlusher({ scope, book, rows, pusher, notes });
  const isLegacyOwner = () => {
    const current = active.get();
    return !!current && settleLegacyOwner(ls, lastUidAtStart, current) === current;
  };
  const sync = createSync({
    scope,
    notes,
    book,
    rows,
    pusher,
    flush,
    device,
    ls,
    getUid: active.get,
    native,
    isLegacyOwner,
    schedule,
  });
  const shares = createShares({ client, getUid: active.get });
  const history = createHistoryClient({
    channel,
    scope,
    context: () => ({
      ns: scope.namespacePrefix(),
      meta: { sections: book.getMeta("sections"), trash: book.getMeta("trash") },
    }),
  });
  const api = createFacade({
    sync,
    notes,
    flush,
    book,
    vault,
    active,
    native,
    hostCommands,
    shares,
    history,
  });
  const veloraAuth = createAuthFacade({
    client,
    vault,
    active,
    config,
    native,
    location: win.location,
  });

  return { api, veloraAuth, supa: client, vault, flush, ls, device, scope, book };
}
