// Every reload the app makes itself (an account change, a language switch, a restore) first lets
// the page write what the editor has not saved yet, through `veloraBeforeClose` where the page
// has one, bounded so that a stuck write cannot hold the reload.

export const RELOAD_WAIT_MS = 3000;

export async function reloadAfterSave(win = globalThis.window, limitMs = RELOAD_WAIT_MS) {
  const before = win?.veloraBeforeClose;
  if (typeof before === "function") {
    let timer;
    await Promise.race([
      Promise.resolve()
        .then(before)
        .catch(() => {}),
      new Promise((resolve) => (timer = setTimeout(resolve, limitMs))),
    ]);
    clearTimeout(timer);
  }
  win.location.reload();
}
