// The start page's first script, a classic one that runs as soon as it is parsed: the persistence
// worker then loads its modules while the page loads the stylesheets and the application's own,
// instead of after them. The cloud start (index.js) takes it from `veloraEarlyWorker`; one that
// failed to load before that is dropped there and a new one reports its own failure.
(() => {
  try {
    // The build bundles persist-worker.js and its modules into this one file.
    const url = new URL("persist-worker.bundle.js", document.currentScript.src);
    const early = { worker: new Worker(url, { type: "module" }), failed: false };
    early.worker.addEventListener("error", () => (early.failed = true), { once: true });
    window.veloraEarlyWorker = early;
  } catch {
    // The cloud start makes the worker itself.
  }
})();
