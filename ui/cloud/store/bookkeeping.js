// Per-account sync bookkeeping in local storage: meta records, the dirty list, the conflict log.
import { conflictsKeyFor, dirtyKeyFor, metaKeyFor } from "./keys.js";

export const CONFLICT_LOG_LIMIT = 50;

export const CONFLICT_DETAILS = {
  "local-wins": "baska cihazdan gelen surum ezildi",
  "local-newer": "yerel surum buluta gonderiliyor",
  "local-dirty": "yerel bekleyen degisiklik korundu",
  "cloud-newer": "bulut surumu yerele yazildi",
  merged: "iki cihazin degisiklikleri birlestirildi",
};

const parseJson = (text) => {
  if (text == null) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
};

const timeField = (v) => (typeof v === "number" && Number.isFinite(v) ? v : 0);

/** A meta record from its stored text; unknown fields are kept so they survive a rewrite. */
export function parseMeta(text) {
  const raw = parseJson(text);
  const base = raw && typeof raw === "object" && !Array.isArray(raw) ? raw : {};
  return {
    ...base,
    localUpdatedAt: timeField(base.localUpdatedAt),
    cloudUpdatedAt: timeField(base.cloudUpdatedAt),
  };
}

/** A list of strings from stored JSON text; anything unreadable is an empty list. */
export function parseKeyList(text) {
  const raw = parseJson(text);
  return Array.isArray(raw) ? raw.filter((k) => typeof k === "string") : [];
}

export const withKey = (keys, key) => (keys.includes(key) ? keys : [...keys, key]);
export const withoutKey = (keys, key) => keys.filter((k) => k !== key);

export function parseConflictLog(text) {
  const raw = parseJson(text);
  return Array.isArray(raw) ? raw.filter((e) => e && typeof e === "object") : [];
}

/** The log with one more entry, keeping only the newest entries up to the limit. */
export function appendConflict(log, entry) {
  return [...log, entry].slice(-CONFLICT_LOG_LIMIT);
}

/** Bookkeeping of the namespace active at the moment of each call (`getUid()`). */
export function createBookkeeping({ lsGet, lsSet, lsRemove }, getUid, now = Date.now) {
  const dirtyKey = () => dirtyKeyFor(getUid());
  const getDirtyKeys = () => parseKeyList(lsGet(dirtyKey()));
  const setDirtyKeys = (keys) => lsSet(dirtyKey(), JSON.stringify(keys));
  const conflictsKey = () => conflictsKeyFor(getUid());
  const getConflictLog = () => parseConflictLog(lsGet(conflictsKey()));

  return {
    getMeta: (key) => parseMeta(lsGet(metaKeyFor(getUid(), key))),
    setMeta: (key, meta) => lsSet(metaKeyFor(getUid(), key), JSON.stringify(meta)),
    getDirtyKeys,
    setDirtyKeys,
    markDirty(key) {
      const keys = getDirtyKeys();
      if (!keys.includes(key)) setDirtyKeys(withKey(keys, key));
    },
    markClean(key) {
      const keys = getDirtyKeys();
      if (keys.includes(key)) setDirtyKeys(withoutKey(keys, key));
    },
    isDirty: (key) => getDirtyKeys().includes(key),
    getConflictLog,
    clearConflictLog: () => lsRemove(conflictsKey()),
    logConflict(key, direction, detail) {
      try {
        const entry = { key, direction, detail: detail ?? "", at: now() };
        lsSet(conflictsKey(), JSON.stringify(appendConflict(getConflictLog(), entry)));
      } catch {
        // the log is advisory
      }
    },
  };
}
