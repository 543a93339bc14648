// Loading and saving values: the device copy first, the backend row when it can be reached.
import { CONFLICT_DETAILS } from "../store/bookkeeping.js";
import {
  META_PREFIX,
  conflictsKeyFor,
  dirtyKeyFor,
  isNotesKey,
  isSyncedKey,
} from "../store/keys.js";
import { serializeValue } from "../store/quick-hash.js";

export const SAVE_RETRY_MS = 3000;

const rowTime = (row) => {
  const t = Date.parse(row.updated_at);
  return Number.isFinite(t) ? t : 0;
};

/**
 * `isLegacyOwner()` says whether this window's account owns the data of the old desktop
 * version, so that only that account is ever given the old files. The notes and the trash go
 * through `notes` (notes-client.js), which keeps them in the persistence worker.
 */
export function createSync({
  scope,
  notes,
  book,
  rows,
  pusher,
  flush,
  device,
  ls,
  getUid,
  native,
  isLegacyOwner,
  schedule = setTimeout,
  now = Date.now,
}) {
  const touchLocal = (key) => book.setMeta(key, { ...book.getMeta(key), localUpdatedAt: now() });

  async function loadLegacyFromHost(key) {
    if (typeof native?.loadLegacy !== "function" || !isLegacyOwner()) return null;
    try {
      const value = await native.loadLegacy(key);
      if (value == null) return null;
      console.log(`[migrate] ${key} yerel dosya -> IndexedDB`);
      if (isNotesKey(key)) await notes.saveLocal(key, value);
      else {
        await scope.localSet(key, value);
        touchLocal(key);
      }
      book.markDirty(key);
      flush.syncDirtyKeys();
      return value;
    } catch {
      return null;
    }
  }

  /** Takes a backend row over, unless the device holds a change that is still pending. */
  async function adoptRow(key, row) {
    const cloudTime = rowTime(row);
    for (;;) {
      // The device copy is read after the row arrived, so a save made meanwhile is seen. Only a
      // pending change needs the copy itself; otherwise knowing that one exists is enough, which
      // spares reading a notes value of many megabytes at every start.
      const mark = scope.writeMark(key);
      const local = book.isDirty(key) ? await scope.localGet(key) : null;
      const meta = book.getMeta(key);
      if (local !== null && book.isDirty(key)) {
        if (meta.localUpdatedAt > cloudTime) {
          console.log(`[conflict] ${key}: yerel surum daha yeni, buluta gonderilecek`);
          book.logConflict(key, "local-newer", CONFLICT_DETAILS["local-newer"]);
        } else {
          book.logConflict(key, "local-dirty", CONFLICT_DETAILS["local-dirty"]);
        }
        return local;
      }
      const changed = meta.cloudUpdatedAt !== cloudTime;
      const stored = local !== null || (await scope.localHas(key));
      if (changed || !stored) {
        if (scope.writeMark(key) !== mark) continue;
        try {
          await scope.localSet(key, row.value);
        } catch {
          // The device copy stays as it was; the meta record still names the older backend
          // time, so the next load tries again.
          return row.value;
        }
        pusher.lastPushed.delete(key);
      }
      const fresh = book.getMeta(key);
      book.setMeta(key, {
        ...fresh,
        cloudUpdatedAt: cloudTime,
        localUpdatedAt: Math.max(fresh.localUpdatedAt, cloudTime),
      });
      if (changed && stored) {
        console.log(`[conflict] ${key}: bulut surumu daha yeni, yerel guncellendi`);
        book.logConflict(key, "cloud-newer", CONFLICT_DETAILS["cloud-newer"]);
      }
      return row.value;
    }
  }

  async function load(key) {
    if (!isSyncedKey(key)) return scope.localGet(key);
    if (isNotesKey(key)) return (await notes.load(key)) ?? loadLegacyFromHost(key);
    const { row, error } = await rows.read(key);
    if (error) console.log(`[load] bulut erisilemedi, yerel kullaniliyor: ${key}`);
    else if (row && row.value != null) return adoptRow(key, row);
    const local = await scope.localGet(key);
    if (local !== null) return local;
    return loadLegacyFromHost(key);
  }

  async function save(key, value) {
    if (isNotesKey(key)) return notes.save(key, value);
    const mark = await scope.localSet(key, value);
    touchLocal(key);
    if (!isSyncedKey(key)) return { ok: true };
    // Saved while signed out: never marked, so an empty value cannot later overwrite the
    // account's real notes.
    if (!getUid()) return { ok: true, synced: false, noUser: true };
    const { text, hash } = serializeValue(value);
    if (hash !== undefined && pusher.lastPushed.get(key) === hash)
      return { ok: true, synced: true, skipped: true };
    book.markDirty(key);
    if (!pusher.isTooLarge(key, hash)) {
      const result = await pusher.push(key, text, hash, mark);
      if (result.ok) return { ok: true, synced: true };
    }
    console.log(`[save] ${key} yerele yazildi, bulut bekliyor`);
    schedule(() => flush.syncDirtyKeys(), SAVE_RETRY_MS);
    return { ok: true, synced: false, pending: true };
  }

  async function saveLocal(key, value) {
    if (isNotesKey(key)) return notes.saveLocal(key, value);
    await scope.localSet(key, value);
    touchLocal(key);
    if (isSyncedKey(key) && getUid()) book.markDirty(key);
    return { ok: true, local: true };
  }

  async function clearLocalCache() {
    try {
      await scope.ready();
      const uid = getUid();
      const prefix = scope.namespacePrefix();
      for (const k of await device.rawLocalKeys()) {
        if (typeof k === "string" && k.startsWith(prefix)) await device.rawLocalDelete(k);
      }
      for (const k of ls.lsKeys()) {
        if (k.startsWith(META_PREFIX + prefix)) ls.lsRemove(k);
      }
      ls.lsRemove(dirtyKeyFor(uid));
      ls.lsRemove(conflictsKeyFor(uid));
      pusher.lastPushed.clear();
      await notes.forget();
      return { ok: true };
    } catch {
      return { ok: false };
    }
  }

  return { load, save, saveLocal, clearLocalCache };
}
