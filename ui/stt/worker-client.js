// The page's side of the recognition worker: creating it, initialising it with the model files,
// the table of open requests, and what its messages and crashes mean. The dictation panel decides
// what to show; this module only reports through its hooks.
import { engineMessage } from "./panel-rules.js";

export const READY_TIMEOUT_MS = 120000;
const STOPPED = "Ses motoru kapatıldı";

/**
 * createWorker(): a new module worker. hooks: onProgress({ id, value, label }) for progress of
 * the start (id null) or of an open request; onStrayError(message) for an initialisation error
 * nobody waits for; onCrash(message) after the worker died.
 */
export function createWorkerClient({
  createWorker,
  hooks,
  timeoutMs = READY_TIMEOUT_MS,
  timers = globalThis,
}) {
  let worker = null;
  let ready = false;
  let waiting = null; // { resolve, reject } of the start waiting for `ready`
  const requests = new Map();
  let lastId = 0;

  function forget() {
    worker?.terminate();
    worker = null;
    ready = false;
  }

  function failAll(error) {
    waiting?.reject(error);
    waiting = null;
    for (const request of requests.values()) request.reject(error);
    requests.clear();
  }

  function onMessage(event) {
    const message = event.data ?? {};
    const request = message.id != null ? requests.get(message.id) : null;
    switch (message.type) {
      case "ready":
        waiting?.resolve();
        waiting = null;
        break;
      case "progress":
        hooks.onProgress?.({
          id: request ? message.id : null,
          value: Number(message.value) || 0,
          label: message.label,
        });
        break;
      case "result":
        if (request) {
          requests.delete(message.id);
          request.resolve(message);
        }
        break;
      case "error":
        if (request) {
          requests.delete(message.id);
          request.reject(new Error(message.message || "Çevirme başarısız"));
        } else if (message.id == null && waiting) {
          waiting.reject(new Error(message.message || "Ses motoru başlatılamadı"));
          waiting = null;
        } else if (message.id == null) {
          hooks.onStrayError?.(message.message || "bilinmeyen hata");
        }
        break;
      default:
        break;
    }
  }

  function onCrash(event) {
    event.preventDefault?.();
    const detail = event.message ? `: ${engineMessage(event.message)}` : "";
    const message = `Ses motoru çalıştırılamadı${detail}`;
    forget();
    failAll(new Error(message));
    hooks.onCrash?.(message);
  }

  /** Sends `init` with the files (transferred) and waits for `ready`. */
  async function start(files, { threads, revision }) {
    if (ready) return;
    if (!worker) {
      worker = createWorker();
      worker.addEventListener("message", onMessage);
      worker.addEventListener("error", onCrash);
    }
    const answered = new Promise((resolve, reject) => {
      waiting = { resolve, reject };
    });
    const timer = timers.setTimeout(() => {
      // A worker that stays silent this long is stuck: the next start gets a fresh one.
      forget();
      waiting?.reject(new Error("Ses motoru zaman aşımına uğradı"));
      waiting = null;
    }, timeoutMs);
    try {
      worker.postMessage({ type: "init", files, threads, revision }, Object.values(files));
      await answered;
    } finally {
      timers.clearTimeout(timer);
    }
    ready = true;
  }

  /** One recognition; the samples are transferred. */
  function transcribe(audio, { lang, beam }) {
    if (!worker || !ready) return Promise.reject(new Error("Ses motoru hazır değil"));
    const id = ++lastId;
    return new Promise((resolve, reject) => {
      requests.set(id, { resolve, reject });
      try {
        worker.postMessage({ type: "transcribe", id, audio, lang, mode: "auto", beam }, [
          audio.buffer,
        ]);
      } catch (error) {
        requests.delete(id);
        reject(error);
      }
    });
  }

  return {
    get exists() {
      return worker !== null;
    },
    get ready() {
      return ready;
    },
    start,
    transcribe,
    /**
     * Ends the worker and gives its memory back; a waiting start and open requests fail with an
     * error marked `stopped`.
     */
    terminate() {
      forget();
      failAll(Object.assign(new Error(STOPPED), { stopped: true }));
    },
  };
}
