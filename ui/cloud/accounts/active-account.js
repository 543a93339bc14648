// This window's active account id (`activeUid`): settled by the vault before the store is used,
// changed only by the vault, read by every store operation at the moment it runs.
export function createActiveAccount(initial = null) {
  let uid = initial || null;
  return {
    get: () => uid,
    set(next) {
      uid = next || null;
    },
  };
}
