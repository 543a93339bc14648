// Long work done a slice at a time while the window is idle, so that it never holds up input. The
// work is a generator that does one small piece per step; starting again drops a pass still under
// way and begins a new one.

const SLICE_MS = 8;
const IDLE_TIMEOUT_MS = 2000;

/**
 * `makeJob()` makes a fresh generator for each pass. Returns `start()`. `idle(callback)` asks for
 * the next idle period (requestIdleCallback; a short timer where there is none); `now()` is the
 * clock.
 */
export function idleWork(
  makeJob,
  {
    idle = (run) =>
      typeof globalThis.requestIdleCallback === "function"
        ? globalThis.requestIdleCallback(run, { timeout: IDLE_TIMEOUT_MS })
        : setTimeout(run, 50),
    now = () => globalThis.performance.now(),
  } = {},
) {
  let job = null;
  let scheduled = false;

  function slice(deadline) {
    scheduled = false;
    const stopAt = now() + Math.min(SLICE_MS, deadline?.timeRemaining?.() ?? SLICE_MS);
    do {
      if (job.next().done) {
        job = null;
        return;
      }
    } while (now() < stopAt);
    schedule();
  }

  function schedule() {
    if (scheduled) return;
    scheduled = true;
    idle(slice);
  }

  return function start() {
    job = makeJob();
    schedule();
  };
}
