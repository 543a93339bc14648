// Every call restarts the wait; the function runs once, with the last call's arguments, when the
// wait passes without a new call.
export function debounce(fn, waitMs) {
  let timer = null;
  return (...args) => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      fn(...args);
    }, waitMs);
  };
}
