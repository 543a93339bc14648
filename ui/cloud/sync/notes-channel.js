// The page's line to the notes engine: requests to the persistence worker by message, or, where
// the worker cannot run, to an engine on the page itself. Either way a request's arguments and
// answers are copies, so the engine never shares a record with the page.

/** An engine on the page (node tests, and the fallback when the worker cannot start). */
export function inPageChannel(engine) {
  return {
    request(type, args, onProgress) {
      const progress = onProgress ? (part) => onProgress(structuredClone(part)) : undefined;
      return Promise.resolve()
        .then(() => engine.handle(type, structuredClone(args), progress))
        .then((result) => structuredClone(result));
    },
  };
}

/**
 * `makeWorker()` gives the persistence worker (it may throw); `fallback()` makes the in-page
 * channel. A worker that fails to load reports an error before it answers anything; its requests
 * then go to the fallback, which has seen none of them.
 */
export function workerChannel({ makeWorker, fallback }) {
  let worker = null;
  let local = null;
  let serial = 0;
  const pending = new Map();

  const toFallback = () => {
    local ??= fallback();
    return local;
  };

  function giveUp() {
    worker?.terminate?.();
    worker = null;
    const waiting = [...pending.values()];
    pending.clear();
    for (const r of waiting)
      toFallback().request(r.type, r.args, r.onProgress).then(r.resolve, r.reject);
  }

  try {
    worker = makeWorker();
    worker.onmessage = ({ data }) => {
      const r = pending.get(data?.id);
      if (!r) return;
      if ("progress" in data) {
        r.onProgress?.(data.progress);
        return;
      }
      pending.delete(data.id);
      if ("error" in data) r.reject(new Error(data.error));
      else r.resolve(data.result);
    };
    worker.onerror = (event) => {
      event?.preventDefault?.();
      console.warn("[sync] kayit calisani baslatilamadi, sayfada calisiyor");
      giveUp();
    };
  } catch {
    worker = null;
  }

  return {
    request(type, args, onProgress) {
      if (!worker) return toFallback().request(type, args, onProgress);
      return new Promise((resolve, reject) => {
        const id = ++serial;
        pending.set(id, { type, args, onProgress, resolve, reject });
        worker.postMessage({ id, type, args });
      });
    },
  };
}
