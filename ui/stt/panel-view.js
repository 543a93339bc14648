// The dictation panel's page elements: finding them, and drawing its views, progress, errors,
// activity states and the level meter. No decisions are made here.

const IDS = {
  modal: "stt-modal",
  close: "stt-close",
  downloadView: "stt-download-view",
  downloadSize: "stt-download-size",
  downloadProgress: "stt-download-progress",
  downloadFill: "stt-download-fill",
  downloadStatus: "stt-download-status",
  downloadPercent: "stt-download-percent",
  downloadError: "stt-download-error",
  downloadCancel: "stt-download-cancel",
  downloadButton: "stt-download-btn",
  mainView: "stt-main-view",
  recordButton: "stt-record-btn",
  recordLabel: "stt-record-label",
  timer: "stt-timer",
  levelFill: "stt-level-fill",
  fileButton: "stt-file-btn",
  fileInput: "stt-file-input",
  progress: "stt-progress",
  progressFill: "stt-progress-fill",
  progressLabel: "stt-progress-label",
  progressPercent: "stt-progress-percent",
  error: "stt-error",
  result: "stt-result",
  resultHint: "stt-result-hint",
  clear: "stt-clear",
  copy: "stt-copy",
  insert: "stt-insert",
  footInfo: "stt-foot-info",
  deleteModel: "stt-delete-model",
};

export const HINT = "(düzenleyebilirsin)";

/** The panel's elements by role, or null when the page has no panel. */
export function panelElements(doc) {
  const els = {};
  for (const [role, id] of Object.entries(IDS)) {
    els[role] = doc.getElementById(id);
    if (!els[role]) return null;
  }
  els.window = els.modal.querySelector(".modal-window");
  els.modelName = els.downloadView.querySelector(".stt-model-text strong");
  els.langButtons = [...els.modal.querySelectorAll("[data-stt-lang]")];
  return els;
}

function setBar(fill, percentText, percent) {
  const clamped = Math.max(0, Math.min(100, Math.round(percent)));
  fill.style.width = `${clamped}%`;
  percentText.textContent = `${clamped}%`;
}

export function showView(els, view) {
  els.downloadView.hidden = view !== "download";
  els.mainView.hidden = view !== "main";
}

export function showProgress(els, label, percent) {
  els.progress.hidden = false;
  els.progressLabel.textContent = label;
  setBar(els.progressFill, els.progressPercent, percent);
}

export function hideProgress(els) {
  els.progress.hidden = true;
}

export function showDownloadProgress(els, status, percent) {
  els.downloadProgress.hidden = false;
  els.downloadStatus.textContent = status;
  setBar(els.downloadFill, els.downloadPercent, percent);
}

/** The error line of the main view or, with `download`, of the download view. */
export function showError(els, message, { download = false } = {}) {
  const line = download ? els.downloadError : els.error;
  line.textContent = message;
  line.hidden = false;
}

export function hideErrors(els) {
  for (const line of [els.error, els.downloadError]) {
    line.hidden = true;
    line.textContent = "";
  }
}

export function showLang(els, lang) {
  for (const button of els.langButtons) {
    const active = button.dataset.sttLang === lang;
    button.classList.toggle("active", active);
    button.setAttribute("aria-pressed", String(active));
  }
}

export function setResult(els, text, hint = HINT) {
  els.result.value = text;
  els.resultHint.textContent = hint;
  const empty = !text.trim();
  els.insert.disabled = empty;
  els.copy.disabled = empty;
}

export function setRecordLabel(els, label) {
  els.recordLabel.textContent = label;
  els.recordButton.setAttribute("aria-label", label);
}

export function showTimer(els, text) {
  els.timer.textContent = text;
}

export function showLevel(els, { width, color }) {
  els.levelFill.style.width = `${width}%`;
  els.levelFill.style.background = color;
}

/** Recording: the button marked, the file and language buttons off. */
export function showRecording(els, on) {
  els.recordButton.classList.toggle("recording", on);
  els.fileButton.disabled = on;
  for (const button of els.langButtons) button.disabled = on;
  if (!on) showLevel(els, { width: 0, color: "" });
}

/** Busy: every control that would start or end something is off. */
export function showBusy(els, on) {
  for (const control of [
    els.recordButton,
    els.fileButton,
    els.clear,
    els.close,
    els.deleteModel,
    ...els.langButtons,
  ]) {
    control.disabled = on;
  }
  if (on) {
    els.insert.disabled = true;
    els.copy.disabled = true;
  }
}

/** Downloading: "Modeli indir" hidden, the cancel button cancels the download, no closing. */
export function showDownloading(els, on) {
  els.downloadButton.hidden = on;
  els.downloadButton.disabled = on;
  els.downloadCancel.disabled = false;
  els.downloadCancel.textContent = on ? "İndirmeyi iptal et" : "Vazgeç";
  els.close.disabled = on;
  if (!on) els.downloadProgress.hidden = true;
}
