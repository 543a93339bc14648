// The name window (`modal`): one text field for names and titles, with "İptal" and "Kaydet".

import { closeOnBackdrop, wireDialogField } from "./dialog-window.js";
import { byId } from "./dom.js";

let onSave = null;

function close() {
  const modal = byId("modal");
  if (modal) modal.hidden = true;
  onSave = null;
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
