// The name window (`modal`): one text field for names and titles, with "İptal" and "Kaydet".

let onSave = null;

const byId = (id) => globalThis.document.getElementById(id);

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

export function openModal({ title = "", initialValue = "", placeholder = "", onSave: callback } = {}) {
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

export function closeModal() {
  close();
}

export function setupNameWindow() {
  const modal = byId("modal");
  if (!modal) return;
  byId("modal-save").addEventListener("click", save);
  byId("modal-cancel").addEventListener("click", close);
  modal.addEventListener("click", (event) => {
    if (event.target === modal) close();
  });
  byId("modal-input").addEventListener("keydown", (event) => {
    if (event.isComposing) return;
    if (event.key === "Enter") {
      event.preventDefault();
      save();
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      close();
    }
  });
}
