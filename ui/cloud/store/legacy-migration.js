// Moves the values and bookkeeping of the old single-account layout into the namespace of the
// one account that owns them, once per account.
import {
  LEGACY_CONFLICTS_KEY,
  LEGACY_DIRTY_KEY,
  LEGACY_OWNER_KEY,
  META_PREFIX,
  conflictsKeyFor,
  dirtyKeyFor,
  isNamespacedKey,
  legacyMigratedKeyFor,
  storageKeyFor,
} from "./keys.js";

/** Value-store keys of the old layout: string keys without the account prefix. */
export const legacyValueKeys = (storeKeys) =>
  storeKeys.filter((k) => typeof k === "string" && !isNamespacedKey(k));

/**
 * Local-storage copies [from, to] the migration makes for `uid`: every unscoped meta record and
 * the unscoped dirty list and conflict log.
 */
export function legacyBookkeepingCopies(lsKeys, uid) {
  const metas = lsKeys
    .filter((k) => k.startsWith(META_PREFIX) && !isNamespacedKey(k.slice(META_PREFIX.length)))
    .map((k) => [k, META_PREFIX + storageKeyFor(uid, k.slice(META_PREFIX.length))]);
  return [
    ...metas,
    [LEGACY_DIRTY_KEY, dirtyKeyFor(uid)],
    [LEGACY_CONFLICTS_KEY, conflictsKeyFor(uid)],
  ];
}

/**
 * The account that owns the old layout's data. Settled by the first account that asks and never
 * changed: the account last used on the device before this page load, else the asking one.
 */
export function settleLegacyOwner({ lsGet, lsSet }, lastUidAtStart, uid) {
  const owner = lsGet(LEGACY_OWNER_KEY);
  if (owner) return owner;
  const settled = lastUidAtStart || uid;
  lsSet(LEGACY_OWNER_KEY, settled);
  return settled;
}

/**
 * `lastUidAtStart` is `velora_last_uid` as read when the page started, before start-up code could
 * overwrite it. Rejects on an unexpected failure, leaving the marker unset for the next load.
 */
export async function migrateLegacyLocalData({ ls, device, uid, lastUidAtStart }) {
  if (!uid) return;
  const marker = legacyMigratedKeyFor(uid);
  if (ls.lsGet(marker)) return;
  const legacyKeys = legacyValueKeys(await device.rawLocalKeys());
  if (legacyKeys.length === 0) {
    ls.lsSet(marker, "1");
    return;
  }
  if (settleLegacyOwner(ls, lastUidAtStart, uid) !== uid) {
    ls.lsSet(marker, "1");
    return;
  }
  for (const key of legacyKeys) {
    try {
      const target = storageKeyFor(uid, key);
      if ((await device.rawLocalGet(target)) !== null) continue;
      const value = await device.rawLocalGet(key);
      if (value !== null) await device.rawLocalSet(target, value);
    } catch {
      // one unreadable value does not hold back the others
    }
  }
  for (const [from, to] of legacyBookkeepingCopies(ls.lsKeys(), uid)) {
    const value = ls.lsGet(from);
    if (value && !ls.lsGet(to)) ls.lsSet(to, value);
  }
  ls.lsSet(marker, "1");
  console.log("[migrate] eski yerel önbellek hesap kapsamına taşındı");
}
