// Tells the desktop host when the web view may give memory back: low 3 s after an idle start,
// 30 s after losing the focus, 60 s after the last input and at once when hidden; any input
// returns to full at once.

export const MEMORY_IDLE_MS = Object.freeze({ start: 3000, blur: 30000, activity: 60000 });

/**
 * The saver's timing logic, free of the page: `sendLevel(low)` reaches the host,
 * `isDictationActive()` tells whether dictation is busy or recording, and the timer functions
 * are injectable so the timing can be driven by a test clock.
 */
export function createMemorySaver({
  sendLevel,
  isDictationActive = () => false,
  setTimer = setTimeout,
  clearTimer = clearTimeout,
}) {
  let low = false;
  let timer = null;

  function request(wantLow) {
    if (wantLow && isDictationActive()) return;
    if (wantLow === low) return;
    low = wantLow;
    try {
      Promise.resolve(sendLevel(wantLow)).catch(() => {});
    } catch {
      // The host's answer does not matter; the level is asked again on the next change.
    }
  }

  function cancel() {
    if (timer !== null) clearTimer(timer);
    timer = null;
  }

  function idleAfter(ms) {
    cancel();
    timer = setTimer(() => {
      timer = null;
      request(true);
    }, ms);
  }

  function activity() {
    cancel();
    request(false);
    idleAfter(MEMORY_IDLE_MS.activity);
  }

  return {
    start: () => idleAfter(MEMORY_IDLE_MS.start),
    activity,
    hidden() {
      cancel();
      request(true);
    },
    visible: activity,
    blur: () => idleAfter(MEMORY_IDLE_MS.blur),
    get level() {
      return low ? "low" : "full";
    },
  };
}

const ACTIVITY_EVENTS = ["pointermove", "pointerdown", "keydown", "wheel", "touchstart"];

/** Wires the saver to the window; does nothing without a host that offers the memory level. */
export function startMemorySaver(win = globalThis.window, native = win.veloraNative) {
  if (!native || typeof native.setMemoryLevel !== "function") return null;
  const saver = createMemorySaver({
    sendLevel: (low) => native.setMemoryLevel(low),
    isDictationActive: () =>
      Boolean(win.VeloraSTT?._state?.busy || win.VeloraSTT?._state?.recording),
  });
  const options = { capture: true, passive: true };
  for (const type of ACTIVITY_EVENTS) win.addEventListener(type, saver.activity, options);
  win.addEventListener("focus", saver.activity);
  win.addEventListener("blur", saver.blur);
  win.document.addEventListener("visibilitychange", () => {
    if (win.document.visibilityState === "hidden") saver.hidden();
    else saver.visible();
  });
  saver.start();
  return saver;
}
