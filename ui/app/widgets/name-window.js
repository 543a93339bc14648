// The name window (`modal`): one text field for names and titles, with "İptal" and "Kaydet".

import { closeOnBackdrop, wireDialogField } from "./dialog-window.js";
import { byId } from "./dom.js";

let onSave = null;
let focusBefore = null;

// A hidden field can keep the focus, and would then still take the keys meant for what lies
// beneath; the focus goes back where it was before the window opened.
function close() {
  const modal = byId("modal");
  if (modal) modal.hidden = true;
  onSave = null;
  const input = byId("modal-input");
  if (input && document.activeElement === input) {
    input.blur();
    if (focusBefore?.isConnected) focusBefore.focus();
  }
  focusBefore = null;
}

function save() {
  const text = byId("modal-input").value.trim();
  if (!text) return;
  const callback = onSave;
  close();
  callback?.(text);
}

export function openModal({
  title = "",
  initialValue = "",
  placeholder = "",
  onSave: callback,
} = {}) {
  const modal = byId("modal");
  if (!modal) return;
  byId("modal-title").textContent = title;
  const input = byId("modal-input");
  input.value = initialValue;
  input.placeholder = placeholder;
  onSave = callback ?? null;
  focusBefore = document.activeElement;
  modal.hidden = false;
  input.focus();
  input.select();
}

export function setupNameWindow() {
  const modal = byId("modal");
  if (!modal) return;
  byId("modal-save").addEventListener("click", save);
  byId("modal-cancel").addEventListener("click", close);
  closeOnBackdrop(modal, close);
  wireDialogField(byId("modal-input"), { save, cancel: close });
}
