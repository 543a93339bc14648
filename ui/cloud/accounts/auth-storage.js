// The storage the backend client keeps its items in. Its session goes to the active session
// entry and, on every write (sign-in and each token refresh), into that account's archive.
import { ACTIVE_TOKEN_KEY, AUTH_STORAGE_KEY, auxKeyFor } from "../store/keys.js";

export function createAuthStorage({ lsGet, lsSet, lsRemove }, archiveSession) {
  const entry = (name) => (name === AUTH_STORAGE_KEY ? ACTIVE_TOKEN_KEY : auxKeyFor(name));
  return {
    getItem: (name) => lsGet(entry(name)),
    setItem(name, value) {
      lsSet(entry(name), value);
      if (name !== AUTH_STORAGE_KEY) return;
      try {
        archiveSession(value);
      } catch {
        // the active entry is written; the archive catches up at the next write
      }
    },
    removeItem: (name) => lsRemove(entry(name)),
  };
}
