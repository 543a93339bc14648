// Moves the single session of the earlier version into the vault.
import { ACTIVE_TOKEN_KEY, AUX_PREFIX } from "../store/keys.js";
import { isValidSession } from "./session-record.js";

/** "sb-{project}-auth-token", project being the first label of the backend's host name. */
export function preferredLegacyKey(supabaseUrl) {
  try {
    return `sb-${new URL(supabaseUrl).hostname.split(".")[0]}-auth-token`;
  } catch {
    return "";
  }
}

/** Local-storage keys that may hold the old session, in the order they are tried. */
export function legacySessionCandidates(lsKeys, supabaseUrl) {
  const preferred = preferredLegacyKey(supabaseUrl);
  const keys = preferred && !lsKeys.includes(preferred) ? [preferred, ...lsKeys] : lsKeys;
  return keys.filter(
    (k) =>
      k &&
      k !== ACTIVE_TOKEN_KEY &&
      !k.startsWith(AUX_PREFIX) &&
      (k.includes("auth-token") || k === "supabase.auth.token"),
  );
}

/** Only while the active session entry is empty; gives true when a session was moved. */
export function migrateLegacyAuthToken(
  { lsGet, lsSet, lsRemove, lsKeys },
  supabaseUrl,
  archiveSession,
) {
  if (lsGet(ACTIVE_TOKEN_KEY)) return false;
  for (const key of legacySessionCandidates(lsKeys(), supabaseUrl)) {
    const value = lsGet(key);
    if (!isValidSession(value)) continue;
    lsSet(ACTIVE_TOKEN_KEY, value);
    try {
      archiveSession(value);
    } catch {
      // the active entry holds it; the next client write archives it
    }
    lsRemove(key);
    console.log("[auth] eski oturum yeni hesap kasasına taşındı");
    return true;
  }
  return false;
}
