// The registry of accounts known on this device (pure rules; the vault stores it).

export const emptyRegistry = () => ({ version: 1, activeUid: null, accounts: [] });

export function parseRegistry(text) {
  let raw;
  try {
    raw = text ? JSON.parse(text) : null;
  } catch {
    raw = null;
  }
  if (!raw || typeof raw !== "object") return emptyRegistry();
  const accounts = Array.isArray(raw.accounts)
    ? raw.accounts.filter(
        (a) => a && typeof a === "object" && typeof a.uid === "string" && a.uid !== "",
      )
    : [];
  return {
    version: 1,
    activeUid: typeof raw.activeUid === "string" && raw.activeUid ? raw.activeUid : null,
    accounts,
  };
}

const PROFILE_FIELDS = ["email", "name", "avatarUrl", "provider"];

/** The registry with `meta`'s account recorded as the active, just-used account. */
export function recordAccount(registry, meta, now) {
  const known = registry.accounts.some((a) => a.uid === meta.uid);
  const accounts = (
    known
      ? registry.accounts
      : [...registry.accounts, { uid: meta.uid, addedAt: now, lastUsedAt: 0 }]
  ).map((a) => {
    if (a.uid !== meta.uid) return a;
    const next = { ...a, lastUsedAt: now };
    // A known value is never cleared by a session that lacks it.
    for (const f of PROFILE_FIELDS) if (meta[f]) next[f] = meta[f];
    return next;
  });
  return { ...registry, activeUid: meta.uid, accounts };
}

export const withoutAccount = (registry, uid) => ({
  ...registry,
  activeUid: registry.activeUid === uid ? null : registry.activeUid,
  accounts: registry.accounts.filter((a) => a.uid !== uid),
});

/** The usable account used most recently; the earlier registry entry on a tie. */
export function pickNextAccount(registry, hasValidArchive) {
  let best = null;
  for (const a of registry.accounts) {
    if (!hasValidArchive(a.uid)) continue;
    if (!best || (a.lastUsedAt ?? 0) > (best.lastUsedAt ?? 0)) best = a;
  }
  return best?.uid ?? null;
}

/** Accounts with a usable session, the active one first, then the most recently used. */
export function publicAccounts(registry, hasValidArchive, windowActiveUid) {
  const activeUid = windowActiveUid || registry.activeUid;
  const entries = registry.accounts
    .filter((a) => hasValidArchive(a.uid))
    .map((a) => ({
      uid: a.uid,
      email: a.email || "",
      name: a.name || "",
      avatarUrl: a.avatarUrl || null,
      provider: a.provider || null,
      active: a.uid === activeUid,
      lastUsedAt: a.lastUsedAt || 0,
    }));
  return entries
    .map((e, i) => ({ e, i }))
    .sort(
      (x, y) =>
        Number(y.e.active) - Number(x.e.active) || y.e.lastUsedAt - x.e.lastUsedAt || x.i - y.i,
    )
    .map(({ e }) => e);
}
