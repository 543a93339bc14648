// Notes on the device which account was used last; every account's data keeps its own namespace,
// so nothing is cleared or moved here.

import { LAST_UID_KEY } from "../../cloud/store/keys.js";

export async function ensureUserScopedCache(
  auth = globalThis.veloraAuth,
  storage = globalThis.localStorage,
) {
  const uid = await auth.getUid();
  if (!uid) return;
  try {
    storage.setItem(LAST_UID_KEY, uid);
  } catch {
    // Full or unavailable local storage only loses this hint.
  }
}
