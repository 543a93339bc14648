// The dictation panel, published as the speech facade `VeloraSTT`: the model download and
// removal, recording or choosing a file, recognition in the worker, the editable result handed
// to the editor, and the worker's life (released when idle so that its memory is given back).
import {
  FILE_TOO_LONG,
  MAX_AUDIO_SECONDS,
  MAX_FILE_BYTES,
  MIN_AUDIO_SECONDS,
  TARGET_RATE,
  exceedsAudioLimit,
  resampleTo16k,
} from "./audio-convert.js";
import { decodeToSamples, probeDuration } from "./audio-decode.js";
import { RECORDING_FAILED, startRecording } from "./microphone.js";
import { createModelStore, describeModel } from "./model-cache.js";
import {
  LANG_KEY,
  LANG_TOASTS,
  beamForDevice,
  computeThreads,
  downloadPercent,
  downloadStatus,
  engineMessage,
  footerText,
  formatBytes,
  formatTimer,
  modelTitle,
  processingMessage,
  readLang,
  resultHint,
} from "./panel-rules.js";
import * as view from "./panel-view.js";
import { createWorkerClient } from "./worker-client.js";

const MS = {
  releaseAfterUse: 120000,
  releaseAfterClose: 30000,
  releaseWhenHidden: 30000,
  memoryRelease: 500,
  deleteWindow: 5000,
  deleteRelabel: 5100,
  panelToast: 4000,
  readyShown: 600,
};
const UNKNOWN = "bilinmeyen hata";
const STARTING = "Ses motoru hazırlanıyor…";
const UNSUPPORTED = "Bu tarayıcı/ortam ses tanımayı desteklemiyor (WebAssembly veya Worker yok).";

/** Background workers, WebAssembly, Cache Storage and an audio context. */
export function isSpeechSupported(win) {
  return (
    typeof win.Worker === "function" &&
    typeof win.WebAssembly === "object" &&
    Boolean(win.caches) &&
    typeof (win.AudioContext ?? win.webkitAudioContext) === "function"
  );
}

function readStoredLang(storage) {
  try {
    return readLang(storage?.getItem(LANG_KEY));
  } catch {
    return "mix";
  }
}

export function createSpeechToText({
  win = globalThis.window,
  doc = win.document,
  store = createModelStore(),
  createWorker = () =>
    new win.Worker(new URL("./engine-worker.js", import.meta.url), { type: "module" }),
} = {}) {
  const state = {
    installed: false,
    manifest: null,
    ready: false,
    busy: false,
    recording: false,
    downloading: false,
    text: "",
  };
  const model = describeModel();
  const supported = isSpeechSupported(win);
  const userAgent = win.navigator?.userAgent ?? "";
  const els = view.panelElements(doc);
  let lang = readStoredLang(win.localStorage);
  let isOpen = false;
  let openPromise = null;
  let finishOpen = null;
  let recording = null; // the microphone recording, until it has handed over its data
  let askingMicrophone = false;
  let downloadAbort = null;
  let starting = null; // the shared worker start
  let deleteArmedAt = 0;
  let deleteTimer = 0;
  let afterUseTimer = 0;
  let afterCloseTimer = 0;
  let hiddenTimer = 0;

  const worker = createWorkerClient({
    createWorker,
    timers: win,
    hooks: {
      onProgress({ id, value, label }) {
        if (id == null && state.busy) return;
        view.showProgress(els, label || (id == null ? "Hazırlanıyor…" : "İşleniyor…"), value * 100);
      },
      onStrayError(message) {
        if (state.busy) view.showError(els, `Ses motoru hatası: ${message}`);
      },
      onCrash(message) {
        state.ready = false;
        if (!state.busy) showCurrentError(message);
      },
    },
  });

  const locale = () => win.VeloraI18n?.locale ?? "tr-TR";

  function showCurrentError(message) {
    view.showError(els, message, { download: !els.downloadView.hidden });
  }

  function panelToast(text) {
    const stack = doc.getElementById("toast-container");
    if (!stack) return;
    const toast = doc.createElement("div");
    toast.className = "toast stt-toast";
    toast.setAttribute("role", "status");
    toast.textContent = text;
    stack.append(toast);
    win.setTimeout(() => toast.remove(), MS.panelToast);
  }

  // ---- the worker's life ----

  function threads() {
    return computeThreads({
      isolated: win.crossOriginIsolated === true,
      sharedMemory: typeof win.SharedArrayBuffer === "function",
      processors: win.navigator?.hardwareConcurrency,
    });
  }

  /** One start at a time; a second caller waits for the first. */
  function ensureWorker() {
    if (worker.ready) return Promise.resolve();
    starting ??= (async () => {
      view.showProgress(els, STARTING, 2);
      const files = await store.readFiles();
      await worker.start(files, { threads: threads(), revision: model.revision });
      state.ready = true;
      view.showProgress(els, "Hazır", 100);
      win.setTimeout(() => {
        if (!state.busy) view.hideProgress(els);
      }, MS.readyShown);
    })().finally(() => {
      starting = null;
    });
    return starting;
  }

  /** Starts the worker for a shown main view; a failure goes to its error line. */
  function startWorkerShown(prefix) {
    ensureWorker().catch((error) => {
      if (error?.stopped) return;
      view.hideProgress(els);
      view.showError(els, prefix + engineMessage(error?.message));
    });
  }

  function cancelIdleTimers() {
    win.clearTimeout(afterUseTimer);
    win.clearTimeout(afterCloseTimer);
  }

  function releaseWorker() {
    cancelIdleTimers();
    if (state.busy || state.recording) return false;
    worker.terminate();
    state.ready = false;
    win.setTimeout(() => {
      try {
        win.gc?.();
      } catch {
        // the page's collector is a courtesy of the host
      }
      Promise.resolve(win.veloraNative?.setMemoryLevel?.(true)).catch(() => {});
    }, MS.memoryRelease);
    return true;
  }

  function armAfterUse() {
    win.clearTimeout(afterUseTimer);
    afterUseTimer = win.setTimeout(() => {
      if (!state.busy && !state.recording) releaseWorker();
    }, MS.releaseAfterUse);
  }

  function armAfterClose() {
    win.clearTimeout(afterCloseTimer);
    if (!worker.exists || state.busy || state.recording) return;
    afterCloseTimer = win.setTimeout(() => {
      if (state.busy || state.recording || isOpen) return;
      if (starting) armAfterClose();
      else releaseWorker();
    }, MS.releaseAfterClose);
  }

  // ---- views ----

  function showMain() {
    view.showView(els, "main");
    view.showLang(els, lang);
    els.footInfo.textContent = footerText(state.manifest, model.bytes, locale());
  }

  function resetDownloadView() {
    view.showView(els, "download");
    view.showDownloading(els, false);
    els.downloadButton.hidden = false;
    els.downloadButton.disabled = false;
  }

  function reset() {
    state.text = "";
    view.setResult(els, "");
    disarmDelete();
    els.deleteModel.disabled = false;
    els.close.disabled = false;
    view.hideErrors(els);
    view.hideProgress(els);
    view.showTimer(els, "00:00");
    resetDownloadView();
  }

  // ---- opening and closing ----

  function open() {
    if (isOpen) return openPromise;
    win.clearTimeout(afterCloseTimer);
    if (!els) return Promise.resolve(null);
    isOpen = true;
    openPromise = new Promise((resolve) => {
      finishOpen = resolve;
    });
    reset();
    els.modal.hidden = false;
    state.busy = false;
    win.addEventListener("keydown", onKey, true);
    settleView();
    return openPromise;
  }

  async function settleView() {
    if (!supported) {
      els.downloadButton.hidden = true;
      view.showError(els, UNSUPPORTED, { download: true });
      return;
    }
    els.downloadButton.focus();
    let found;
    try {
      found = await store.inspect();
    } catch (error) {
      view.showError(els, `Model denetlenemedi: ${error?.message || UNKNOWN}`, { download: true });
      return;
    }
    if (!isOpen) return;
    state.installed = found.installed;
    state.manifest = found.manifest;
    if (!state.installed) return;
    showMain();
    els.recordButton.focus();
    startWorkerShown("Ses motoru başlatılamadı: ");
  }

  function close(result = null) {
    if (!isOpen || state.downloading || state.busy) return;
    if (recording) discardRecording();
    els.modal.hidden = true;
    win.removeEventListener("keydown", onKey, true);
    isOpen = false;
    armAfterClose();
    finishOpen(result);
  }

  // The panel takes every Escape while open: nothing beneath it reacts.
  function onKey(event) {
    if (event.key !== "Escape" || !isOpen) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (state.downloading) downloadAbort?.abort();
    else close(null);
  }

  // ---- the model ----

  async function downloadModel() {
    if (state.downloading) return;
    view.hideErrors(els);
    Promise.resolve(win.navigator?.storage?.persist?.()).catch(() => {});
    state.downloading = true;
    view.showDownloading(els, true);
    view.showDownloadProgress(els, "İndiriliyor…", 0);
    const controller = new AbortController();
    downloadAbort = controller;
    try {
      const manifest = await store.download(
        (done, total, file) =>
          view.showDownloadProgress(
            els,
            downloadStatus(done, total, file),
            downloadPercent(done, total),
          ),
        controller.signal,
      );
      state.manifest = manifest;
      state.installed = true;
      leaveDownloading();
      showMain();
      els.recordButton.focus();
      startWorkerShown("Model indi ama ses motoru başlatılamadı: ");
    } catch (error) {
      leaveDownloading();
      if (controller.signal.aborted || error?.name === "AbortError") {
        view.showError(els, "İndirme iptal edildi.", { download: true });
      } else {
        view.showError(
          els,
          `İndirme tamamlanamadı: ${error?.message || "bağlantı hatası"} — İnternet bağlantını kontrol edip tekrar dene.`,
          { download: true },
        );
      }
    }
  }

  function leaveDownloading() {
    state.downloading = false;
    downloadAbort = null;
    view.showDownloading(els, false);
  }

  function disarmDelete() {
    deleteArmedAt = 0;
    win.clearTimeout(deleteTimer);
    els.deleteModel.textContent = "Modeli sil";
  }

  function pressDelete() {
    if (state.busy || state.recording) return;
    const now = Date.now();
    if (deleteArmedAt && now - deleteArmedAt <= MS.deleteWindow) {
      disarmDelete();
      removeModel();
      return;
    }
    deleteArmedAt = now;
    els.deleteModel.textContent = "Emin misin? Sil";
    win.clearTimeout(deleteTimer);
    deleteTimer = win.setTimeout(disarmDelete, MS.deleteRelabel);
  }

  async function removeModel() {
    if (state.busy || state.recording) return false;
    if (recording) discardRecording();
    cancelIdleTimers();
    state.ready = false;
    state.installed = false;
    state.manifest = null;
    releaseWorker();
    try {
      await store.delete();
    } catch (error) {
      if (els && isOpen) view.showError(els, error?.message || UNKNOWN);
      return false;
    }
    if (els && isOpen) {
      reset();
      els.downloadButton.focus();
    }
    panelToast("Ses modeli cihazdan silindi (yer açıldı).");
    return true;
  }

  // ---- recording and files ----

  async function pressRecord() {
    if (state.busy) return;
    if (state.recording) {
      stopRecording();
      return;
    }
    if (recording || askingMicrophone) return;
    view.hideErrors(els);
    // Opening the microphone can take a while (a permission question, a slow device).
    askingMicrophone = true;
    els.recordButton.disabled = true;
    let handle;
    try {
      handle = await startRecording(win, {
        onTick: (seconds) => view.showTimer(els, formatTimer(seconds)),
        onLimit: () => {
          panelToast("En fazla 2 dakika kayıt alınabilir.");
          stopRecording();
        },
        onLevel: (level) => view.showLevel(els, level),
        onFailure: () => {
          recording = null;
          leaveRecording();
          view.showError(els, RECORDING_FAILED);
        },
      });
    } catch (error) {
      view.showError(els, error?.userMessage || `Mikrofon açılamadı: ${error?.message || UNKNOWN}`);
      return;
    } finally {
      askingMicrophone = false;
      els.recordButton.disabled = state.busy;
    }
    if (!isOpen || state.busy) {
      handle.discard();
      return;
    }
    recording = handle;
    state.recording = true;
    view.showRecording(els, true);
    view.setRecordLabel(els, "Kaydı bitir");
    view.showTimer(els, "00:00");
    view.hideProgress(els);
  }

  function leaveRecording() {
    state.recording = false;
    view.showRecording(els, false);
    els.recordButton.disabled = false;
    view.setRecordLabel(els, "Kaydı başlat");
  }

  async function stopRecording() {
    const handle = recording;
    if (!handle || !state.recording) return;
    state.recording = false;
    view.showRecording(els, false);
    els.recordButton.disabled = true;
    view.setRecordLabel(els, "Kayıt hazırlanıyor…");
    const recorded = await handle.stop();
    if (recording !== handle) return; // discarded meanwhile
    recording = null;
    leaveRecording();
    if (recorded) await processAudio(recorded, { file: false });
  }

  function discardRecording() {
    const handle = recording;
    recording = null;
    handle.discard();
    leaveRecording();
  }

  function chooseFile() {
    if (state.busy || state.recording) return;
    els.fileInput.click();
  }

  function fileChosen() {
    const file = els.fileInput.files?.[0];
    els.fileInput.value = "";
    if (!file) return;
    if (file.size > MAX_FILE_BYTES) {
      view.hideErrors(els);
      view.showError(els, "Dosya çok büyük (en fazla 200 MB).");
      return;
    }
    processAudio(file, { file: true });
  }

  // ---- processing ----

  function enterBusy() {
    state.busy = true;
    view.showBusy(els, true);
    view.setRecordLabel(els, "İşleniyor…");
    view.showProgress(els, "Ses çözümleniyor…", 1);
  }

  function leaveBusy() {
    state.busy = false;
    view.showBusy(els, false);
    view.setRecordLabel(els, "Kaydı başlat");
    const hasText = Boolean(els.result.value.trim());
    els.insert.disabled = !hasText;
    els.copy.disabled = !hasText;
  }

  /** A chosen file or recorded Blob, or a recording's own samples (`{ samples, sampleRate }`). */
  async function processAudio(blob, { file }) {
    if (state.busy) return;
    view.hideErrors(els);
    const captured = blob?.samples ? blob : null;
    if (!blob || (captured ? captured.samples.length === 0 : blob.size === 0)) {
      view.showError(els, "Kayıt boş görünüyor, tekrar dene.");
      return;
    }
    enterBusy();
    let understood = false;
    try {
      if (file && exceedsAudioLimit(await probeDuration(win, blob))) {
        throw new Error(FILE_TOO_LONG);
      }
      understood = await recognise(
        captured
          ? resampleTo16k(captured.samples, captured.sampleRate)
          : await decodeToSamples(win, blob),
      );
    } catch (error) {
      view.hideProgress(els);
      view.showError(els, processingMessage(error));
    } finally {
      leaveBusy();
      if (worker.ready) armAfterUse();
    }
    if (understood && isOpen) els.insert.focus();
  }

  /** Recognises the samples; answers whether any text came back. */
  async function recognise(samples) {
    if (!samples.length) throw new Error("Ses verisi boş");
    const seconds = samples.length / TARGET_RATE;
    if (seconds < MIN_AUDIO_SECONDS) throw new Error("Kayıt çok kısa; en az birkaç kelime söyle.");
    if (seconds > MAX_AUDIO_SECONDS) {
      throw new Error("Ses çok uzun (en fazla 5 dakika). Daha kısa bir parça dene.");
    }
    if (!state.installed) throw new Error("Ses modeli yüklü değil");
    await ensureWorker();
    view.showProgress(els, "Yazıya çevriliyor…", 2);
    const result = await worker.transcribe(samples, { lang, beam: beamForDevice(userAgent) });
    const text = String(result?.text ?? "").trim();
    state.text = text;
    view.setResult(els, text);
    view.hideProgress(els);
    if (!text) {
      view.showError(
        els,
        "Ses anlaşılamadı. Daha yakından, net ve tek kişi konuşarak tekrar dene.",
      );
      return false;
    }
    view.hideErrors(els);
    els.resultHint.textContent = resultHint(seconds, Number(result.ms) || 0);
    return true;
  }

  // ---- result actions ----

  function clearResult() {
    state.text = "";
    view.setResult(els, "");
    view.hideErrors(els);
    els.recordButton.focus();
  }

  async function copyResult() {
    const text = els.result.value.trim();
    if (!text) return;
    let copied = false;
    try {
      if (win.navigator?.clipboard?.writeText) {
        await win.navigator.clipboard.writeText(text);
        copied = true;
      } else {
        els.result.select();
        copied = doc.execCommand("copy");
      }
    } catch {
      copied = false;
    }
    panelToast(copied ? "Metin kopyalandı" : "Kopyalanamadı");
  }

  function insertResult() {
    const text = els.result.value.trim();
    if (!text) return;
    close({ text });
  }

  function chooseLang(next) {
    if (state.busy || state.recording || !LANG_TOASTS[next]) return;
    lang = next;
    try {
      win.localStorage?.setItem(LANG_KEY, next);
    } catch {
      // the choice still holds for this window
    }
    view.showLang(els, lang);
    panelToast(LANG_TOASTS[next]);
  }

  // ---- wiring ----

  function bind() {
    els.modelName.textContent = modelTitle(model);
    els.downloadSize.textContent = `~${formatBytes(model.bytes)}`;
    els.close.addEventListener("click", () => close(null));
    els.downloadCancel.addEventListener("click", () => {
      if (state.downloading) downloadAbort?.abort();
      else close(null);
    });
    els.downloadButton.addEventListener("click", downloadModel);
    // Only a click that starts and ends on the dimmed layer closes: a text selection dragged
    // out of the window must not throw away the result.
    let pressedOutside = false;
    els.modal.addEventListener("mousedown", (event) => {
      pressedOutside = event.target === els.modal;
    });
    els.modal.addEventListener("click", (event) => {
      if (event.target === els.modal && pressedOutside && !state.downloading && !state.busy) {
        close(null);
      }
    });
    els.recordButton.addEventListener("click", pressRecord);
    els.fileButton.addEventListener("click", chooseFile);
    els.fileInput.addEventListener("change", fileChosen);
    els.clear.addEventListener("click", clearResult);
    els.copy.addEventListener("click", copyResult);
    els.insert.addEventListener("click", insertResult);
    els.deleteModel.addEventListener("click", pressDelete);
    for (const button of els.langButtons) {
      button.addEventListener("click", () => chooseLang(button.dataset.sttLang));
    }
  }

  if (els) bind();
  doc.addEventListener("visibilitychange", () => {
    win.clearTimeout(hiddenTimer);
    if (doc.visibilityState !== "hidden") return;
    hiddenTimer = win.setTimeout(() => {
      if (doc.visibilityState === "hidden") releaseWorker();
    }, MS.releaseWhenHidden);
  });
  win.addEventListener("pagehide", () => releaseWorker());

  return {
    open,
    isSupported: supported,
    beamForDevice: beamForDevice(userAgent),
    model,
    inspect: () => store.inspect(),
    releaseWorker,
    deleteModel: removeModel,
    _state: state,
  };
}
