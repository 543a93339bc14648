// The sender of the row uploads that runs in a worker (upload-worker.js). A page whose worker
// cannot start or load sends through its own `fallback` instead, so an upload is never lost to it.

/**
 * Gives `send(url, { method, headers, bodyParts })` as rows.js expects it. `makeWorker()` gives the
 * worker (it may throw; it is called once, right away); `fallback` is the page's own sender. The
 * result resolves to the fields of a response the upload reads ({ ok, status, statusText, text() })
 * and rejects when the request could not be sent, as `fetch` does.
 */
export function createWorkerSender({ makeWorker, fallback }) {
  let worker = null;
  let broken = false;
  let serial = 0;
  const pending = new Map();

  function settle({ data }) {
    const request = pending.get(data?.id);
    if (!request) return;
    pending.delete(data.id);
    if (data.failed !== undefined) {
      request.reject(new TypeError(data.failed));
      return;
    }
    const { ok, status, statusText, text } = data;
    request.resolve({ ok, status, statusText, text: async () => text });
  }

  // Only a worker that could not load reports here (its handler catches everything else), so
  // nothing it was given has been sent yet.
  function giveUp() {
    broken = true;
    worker?.terminate?.();
    worker = null;
    for (const request of pending.values())
      fallback(request.url, request.init).then(request.resolve, request.reject);
    pending.clear();
  }

  function ready() {
    if (worker || broken) return worker;
    try {
      worker = makeWorker();
    } catch {
      broken = true;
      return null;
    }
    worker.onmessage = settle;
    worker.onerror = giveUp;
    return worker;
  }

  // Started at once: a worker first asked for while the network is down could not load its script.
  ready();
  return (url, init) => {
    const w = ready();
    if (!w) return fallback(url, init);
    return new Promise((resolve, reject) => {
      const id = ++serial;
      pending.set(id, { url, init, resolve, reject });
      w.postMessage({ id, url, init });
    });
  };
}
