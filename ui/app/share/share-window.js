// The send window "İçerik Paylaş": summary, recipient address, optional note, status line,
// Cancel and Send.

import { closeOnBackdrop } from "../widgets/dialog-window.js";
import { byId } from "../widgets/dom.js";

const FOCUS_DELAY_MS = 100;

export function openShareWindow(summary) {
  byId("share-summary").textContent = summary;
  byId("share-email").value = "";
  byId("share-message").value = "";
  setShareStatus("");
  byId("share-send-modal").hidden = false;
  setTimeout(() => byId("share-email").focus(), FOCUS_DELAY_MS);
}

export function closeShareWindow() {
  byId("share-send-modal").hidden = true;
}

export const shareFields = () => ({
  address: byId("share-email").value.trim(),
  message: byId("share-message").value.trim(),
});

export function setShareStatus(text, kind = "") {
  const status = byId("share-status");
  status.textContent = text;
  status.classList.toggle("is-error", kind === "error");
  status.classList.toggle("is-ok", kind === "ok");
}

export function setSendEnabled(enabled) {
  byId("share-send").disabled = !enabled;
}

/** `actions`: send(), cancel(). */
export function bindShareWindow(actions) {
  byId("share-send").addEventListener("click", actions.send);
  byId("share-cancel").addEventListener("click", actions.cancel);
  closeOnBackdrop(byId("share-send-modal"), actions.cancel);
  byId("share-email").addEventListener("keydown", (event) => {
    if (event.isComposing || event.key !== "Enter") return;
    event.preventDefault();
    actions.send();
  });
}
