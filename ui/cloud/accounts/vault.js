// The account vault: every account's session kept apart, the registry of accounts, and which
// account this window runs for. Every account change ends in a reload of the page.
import {
  ACCOUNTS_KEY,
  ACTIVE_TOKEN_KEY,
  ARCHIVE_PREFIX,
  LAST_UID_KEY,
  SESSION_MARKER_KEY,
  archiveKeyFor,
} from "../store/keys.js";
import {
  emptyRegistry,
  parseRegistry,
  pickNextAccount,
  publicAccounts,
  recordAccount,
  withoutAccount,
} from "./registry.js";
import { isValidSession, sessionMeta, sessionText, sessionUid } from "./session-record.js";
import { SESSION_READ_MS } from "../sync/backend.js";
import { withTimeout } from "../sync/with-timeout.js";

export const SIGN_OUT_FLUSH_MS = 4000;
export const SIGN_OUT_ALL_FLUSH_MS = 3000;
export const CLIENT_SIGN_OUT_MS = 3000;

export const ERR_ACCOUNT_NOT_FOUND = "Hesap bulunamadı.";
export const ERR_SESSION_GONE = "Bu hesabın oturumu bulunamadı. Yeniden giriş yapman gerekiyor.";

const SESSION_EVENTS = new Set(["SIGNED_IN", "TOKEN_REFRESHED", "INITIAL_SESSION", "USER_UPDATED"]);

/**
 * `active` holds this window's activeUid; `syncNow` flushes pending values; `reload` reloads
 * the page; `isOnline` tells whether the device reports a connection.
 */
export function createVault({ ls, active, syncNow, reload, isOnline, now = Date.now }) {
  const { lsGet, lsSet, lsRemove, lsKeys } = ls;
  let client = null;
  let reactionsStopped = false;
  let switching = false;

  const readRegistry = () => parseRegistry(lsGet(ACCOUNTS_KEY));
  const saveRegistry = (registry) => lsSet(ACCOUNTS_KEY, JSON.stringify(registry));
  const archiveOf = (uid) => (uid ? lsGet(archiveKeyFor(uid)) : null);
  const hasValidArchive = (uid) => isValidSession(archiveOf(uid));

  async function currentSession() {
    if (!client) return null;
    const result = await withTimeout(client.auth.getSession(), SESSION_READ_MS);
    return result?.data?.session ?? null;
  }

  /** Steps shared by archiving and activating: marker, last account, registry, this window. */
  function recordActive(meta) {
    lsSet(
      SESSION_MARKER_KEY,
      JSON.stringify({ email: meta.email || null, uid: meta.uid, savedAt: now() }),
    );
    lsSet(LAST_UID_KEY, meta.uid);
    saveRegistry(recordAccount(readRegistry(), meta, now()));
    active.set(meta.uid);
  }

  function archiveSession(record) {
    if (!isValidSession(record)) return false;
    const meta = sessionMeta(record);
    lsSet(archiveKeyFor(meta.uid), sessionText(record));
    recordActive(meta);
    return true;
  }

  /**
   * A session seen through the client's events or reads is archived only when it belongs to
   * this window's account (or the window has none yet): other windows' sign-ins reach this
   * window's client as well, and must not turn this window, with the notes it holds in memory,
   * into another account's window. The change of the shared entry reloads this window instead.
   */
  function archiveIfOwn(session) {
    const uid = sessionUid(session);
    if (!uid) return;
    if (active.get() && active.get() !== uid) return;
    try {
      archiveSession(session);
    } catch {
      // archiving is retried by the next client write
    }
  }

  function activateAccount(uid) {
    const record = archiveOf(uid);
    if (!isValidSession(record)) return false;
    lsSet(ACTIVE_TOKEN_KEY, record);
    recordActive(sessionMeta(record));
    return true;
  }

  const pickNext = () => pickNextAccount(readRegistry(), hasValidArchive);

  /** Once at start, before the client exists. Gives the active account id or null. */
  function resolveInitialActiveUid() {
    const entry = lsGet(ACTIVE_TOKEN_KEY);
    if (isValidSession(entry)) {
      archiveSession(entry);
      return active.get();
    }
    const next = pickNext();
    if (next && activateAccount(next)) return next;
    const registry = readRegistry();
    if (registry.activeUid) saveRegistry({ ...registry, activeUid: null });
    active.set(null);
    return null;
  }

  /** Forgets an account's session; its notes stay on the device in its namespace. */
  function dropAccount(registry, uid) {
    lsRemove(archiveKeyFor(uid));
    return withoutAccount(registry, uid);
  }

  /** After the account in use is gone: the next account opens, or nobody is signed in. */
  function openNextOrNobody(registry) {
    saveRegistry({ ...registry, activeUid: null });
    const next = pickNextAccount(registry, hasValidArchive);
    if (next && activateAccount(next)) return;
    active.set(null);
    lsRemove(LAST_UID_KEY);
  }

  async function signOut() {
    const uid = readRegistry().activeUid || active.get();
    reactionsStopped = true;
    if (isOnline()) await withTimeout(syncNow(), SIGN_OUT_FLUSH_MS);
    if (client) await withTimeout(client.auth.signOut({ scope: "local" }), CLIENT_SIGN_OUT_MS);
    // Re-read: a token refresh may have written the registry while we waited.
    let registry = readRegistry();
    lsRemove(ACTIVE_TOKEN_KEY);
    if (uid) registry = dropAccount(registry, uid);
    lsRemove(SESSION_MARKER_KEY);
    openNextOrNobody({ ...registry, activeUid: null });
    reload();
    return { ok: true };
  }

  async function signOutAll() {
    reactionsStopped = true;
    if (isOnline()) await withTimeout(syncNow(), SIGN_OUT_ALL_FLUSH_MS);
    if (client) await withTimeout(client.auth.signOut({ scope: "local" }), CLIENT_SIGN_OUT_MS);
    lsRemove(ACTIVE_TOKEN_KEY);
    for (const a of readRegistry().accounts) lsRemove(archiveKeyFor(a.uid));
    for (const k of lsKeys()) if (k.startsWith(ARCHIVE_PREFIX)) lsRemove(k);
    saveRegistry(emptyRegistry());
    lsRemove(SESSION_MARKER_KEY);
    lsRemove(LAST_UID_KEY);
    active.set(null);
    reload();
    return { ok: true };
  }

  async function switchAccount(uid) {
    const registry = readRegistry();
    if (!registry.accounts.some((a) => a.uid === uid))
      return { ok: false, error: ERR_ACCOUNT_NOT_FOUND };
    if (!hasValidArchive(uid)) return { ok: false, error: ERR_SESSION_GONE };
    if (registry.activeUid === uid && sessionUid(lsGet(ACTIVE_TOKEN_KEY)) === uid)
      return { ok: true, same: true };
    // The outgoing account keeps its latest tokens.
    switching = true;
    try {
      const session = await currentSession();
      if (session?.user) archiveSession(session);
    } catch {
      // its archive keeps the tokens it had
    } finally {
      switching = false;
    }
    // Activation re-reads the registry and the archive, which may have changed while we waited.
    if (!activateAccount(uid)) return { ok: false, error: ERR_SESSION_GONE };
    reload();
    return { ok: true };
  }

  async function removeAccount(uid) {
    const registry = readRegistry();
    if (!registry.accounts.some((a) => a.uid === uid))
      return { ok: false, error: ERR_ACCOUNT_NOT_FOUND };
    if (uid === (registry.activeUid || active.get())) return signOut();
    saveRegistry(dropAccount(registry, uid));
    return { ok: true };
  }

  /** A sign-out the vault did not start: the client lost the session (refresh refused). */
  function unexpectedSignOut() {
    if (reactionsStopped || switching || !isOnline()) return;
    const registry = readRegistry();
    const mine = active.get();
    const entryUid = sessionUid(lsGet(ACTIVE_TOKEN_KEY));
    // Another window already moved the device to another account: this window is only stale.
    if (
      (mine && registry.activeUid && registry.activeUid !== mine) ||
      (entryUid && entryUid !== mine)
    ) {
      reload();
      return;
    }
    const uid = registry.activeUid || mine;
    const remaining = uid ? dropAccount(registry, uid) : registry;
    lsRemove(SESSION_MARKER_KEY);
    lsRemove(ACTIVE_TOKEN_KEY);
    saveRegistry({ ...remaining, activeUid: null });
    const next = pickNextAccount(remaining, hasValidArchive);
    if (next) activateAccount(next);
    reload();
  }

  function onClientEvent(event, session) {
    if (reactionsStopped) return;
    if (SESSION_EVENTS.has(event) && session?.user) archiveIfOwn(session);
    else if (event === "SIGNED_OUT") unexpectedSignOut();
  }

  /** A local-storage change made by another window of this origin. */
  function onStorageChange({ key, newValue }) {
    if (key !== ACTIVE_TOKEN_KEY && key !== null) return;
    const value = key === null ? lsGet(ACTIVE_TOKEN_KEY) : newValue;
    if (value == null) {
      reload();
      return;
    }
    const uid = sessionUid(value);
    if (uid && uid !== active.get()) reload();
  }

  async function isLoggedIn() {
    const entryValid = isValidSession(lsGet(ACTIVE_TOKEN_KEY));
    const archiveValid = hasValidArchive(active.get() || readRegistry().activeUid);
    const stored = entryValid || archiveValid;
    if (!isOnline() && stored) return true;
    const session = await currentSession();
    if (session?.user) {
      archiveIfOwn(session);
      return true;
    }
    return stored;
  }

  const activeEntry = () => {
    const registry = readRegistry();
    const uid = active.get() || registry.activeUid;
    return registry.accounts.find((a) => a.uid === uid) ?? null;
  };

  return {
    archiveSession,
    activateAccount,
    resolveInitialActiveUid,
    attachClient(c) {
      client = c;
    },
    currentSession,
    onClientEvent,
    onStorageChange,
    isLoggedIn,
    switchAccount,
    removeAccount,
    signOut,
    signOutAll,
    listAccounts: () => publicAccounts(readRegistry(), hasValidArchive, active.get()),
    activeEmail: () => activeEntry()?.email || null,
  };
}
