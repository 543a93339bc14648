// Every call restarts the wait; the function runs once, with the last call's arguments, when the
// wait passes without a new call. `flush()` runs a waiting call at once (a key that acts on what
// was just typed), `cancel()` drops it (the field it would redraw has closed).
export function debounce(fn, waitMs) {
  let timer = null;
  let lastArgs = [];
  const run = () => {
    timer = null;
    fn(...lastArgs);
  };
  const debounced = (...args) => {
    lastArgs = args;
    clearTimeout(timer);
    timer = setTimeout(run, waitMs);
  };
  debounced.flush = () => {
    if (timer === null) return;
    clearTimeout(timer);
    run();
  };
  debounced.cancel = () => {
    clearTimeout(timer);
    timer = null;
  };
  return debounced;
}
