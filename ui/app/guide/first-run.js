// The guide opens by itself once per account on this device, at the first start after sign-in.

export const GUIDE_MARKER = "velora_guide_seen_1_0";
export const FIRST_RUN_DELAY_MS = 700;

export const guideMarkerKey = (uid) => (uid ? `${GUIDE_MARKER}:${uid}` : GUIDE_MARKER);

/**
 * `guide`: the guide facade (or nothing); `storage`: the device's key-value storage; `uid`: the
 * active account; `signInShown()`: whether the sign-in screen covers the window. The marker is
 * written before anything is shown, so the guide never opens by itself twice, even when the
 * sign-in screen keeps it from opening this time.
 */
export function maybeShowGuideFirstRun({
  guide,
  storage,
  uid,
  signInShown,
  now = Date.now,
  later = setTimeout,
}) {
  if (!guide) return false;
  const key = guideMarkerKey(uid);
  try {
    if (storage.getItem(key) !== null) return false;
    storage.setItem(key, String(now()));
  } catch {
    return false;
  }
  later(() => {
    if (!signInShown()) guide.open({ welcome: true });
  }, FIRST_RUN_DELAY_MS);
  return true;
}
