// The restore window (`restore-modal`): what the backup holds, the two ways of bringing it in,
// what the chosen way will do, and the progress of a restore under way.

import { closeOnBackdrop } from "../widgets/dialog-window.js";
import { byId, setShown } from "../widgets/dom.js";

const MODAL = "restore-modal";

const modeInputs = () => [...globalThis.document.querySelectorAll('input[name="restore-mode"]')];

export const isRestoreWindowOpen = () => byId(MODAL)?.hidden === false;

export function showRestoreWindow() {
  setShown(MODAL, true);
  // On the next turn, once the window is laid out, so the focus lands inside it.
  setTimeout(
    () =>
      modeInputs()
        .find((input) => input.checked)
        ?.focus(),
    0,
  );
}

export const hideRestoreWindow = () => setShown(MODAL, false);

export function renderRestoreSummary(text) {
  byId("restore-summary").textContent = text;
}

/** The chosen row, the effect line and the confirm button's label. */
export function renderRestoreMode({ mode, effect, danger, confirmLabel }) {
  for (const input of modeInputs()) {
    input.checked = input.value === mode;
    input.closest(".restore-mode")?.classList.toggle("selected", input.checked);
  }
  const line = byId("restore-effect");
  line.textContent = effect;
  line.classList.toggle("danger", danger);
  renderConfirmLabel(confirmLabel);
  const confirm = byId("restore-confirm");
  confirm.classList.toggle("btn-danger-solid", danger);
  confirm.classList.toggle("btn-primary", !danger);
}

/** While busy nothing in the window can be pressed or changed. */
export function renderRestoreBusy(busy) {
  byId("restore-cancel").disabled = busy;
  byId("restore-confirm").disabled = busy;
  for (const input of modeInputs()) input.disabled = busy;
  byId(MODAL).setAttribute("aria-busy", String(busy));
}

export function renderConfirmLabel(text) {
  byId("restore-confirm").textContent = text;
}

/** `error` styles the line as a failure. */
export function renderRestoreStatus(text, { error = false } = {}) {
  const status = byId("restore-status");
  status.textContent = text;
  status.classList.toggle("error", error);
}

/** `fraction` in 0…1, null for work of unknown length, undefined to hide the bar. */
export function renderRestoreProgress(fraction) {
  const bar = byId("restore-progress");
  bar.hidden = fraction === undefined;
  if (fraction === null || fraction === undefined) bar.removeAttribute("value");
  else bar.value = fraction;
}

export function bindRestoreWindow({ selectMode, cancel, confirm }) {
  const modal = byId(MODAL);
  if (!modal) return;
  for (const input of modeInputs())
    input.addEventListener("change", () => {
      if (input.checked) selectMode(input.value);
    });
  byId("restore-cancel").addEventListener("click", cancel);
  byId("restore-confirm").addEventListener("click", confirm);
  closeOnBackdrop(modal, cancel);
}
