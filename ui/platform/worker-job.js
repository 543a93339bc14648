// One job in a worker of its own, so that long work on a file never holds the page's thread. The
// worker answers `{ progress: [done, total] }` any number of times, then `{ result }` or
// `{ error }`; other messages (a library's own greeting) are not ours and are ignored.

/**
 * Posts `message` to a new module worker from `url` and resolves with its result, or with null
 * when no worker can start or run the script (the caller then does the work in the page). A
 * `{ error }` answer rejects with that message; `signal` ends the worker at once and rejects with
 * the signal's reason. The worker is ended in every case.
 */
export function runWorkerJob(url, message, { onProgress, signal } = {}) {
  return new Promise((resolve, reject) => {
    signal?.throwIfAborted();
    let worker;
    try {
      worker = new Worker(url, { type: "module" });
    } catch {
      resolve(null);
      return;
    }
    const end = () => {
      worker.terminate();
      signal?.removeEventListener("abort", abort);
    };
    const abort = () => {
      end();
      reject(signal.reason);
    };
    signal?.addEventListener("abort", abort);
    worker.onmessage = ({ data }) => {
      if (data?.progress) onProgress?.(...data.progress);
      else if ("result" in (data ?? {})) {
        end();
        resolve(data.result);
      } else if ("error" in (data ?? {})) {
        end();
        reject(new Error(data.error));
      }
    };
    worker.onerror = (event) => {
      event.preventDefault?.();
      end();
      resolve(null);
    };
    worker.postMessage(message);
  });
}
