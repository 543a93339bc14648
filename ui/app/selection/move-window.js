// The move window: how many notes move, the choice of the target section or group, a status line
// for a target that has gone, and "İptal" / "Taşı".

import { closeOnBackdrop } from "../widgets/dialog-window.js";
import { byId, makeElement } from "../widgets/dom.js";

export const isMoveWindowOpen = () => byId("move-modal")?.hidden === false;

/** Shows the window with the `labels` to choose from, `selected` (a position) chosen. */
export function showMoveWindow({ summary, labels, selected }) {
  const choice = byId("move-target");
  choice.replaceChildren(
    ...labels.map((label, i) => {
      const option = makeElement("option", "", label);
      option.value = String(i);
      return option;
    }),
  );
  choice.value = String(selected);
  byId("move-summary").textContent = summary;
  setMoveStatus("");
  const modal = byId("move-modal");
  modal.hidden = false;
  choice.focus();
}

export function hideMoveWindow() {
  byId("move-modal").hidden = true;
}

export function setMoveStatus(text) {
  byId("move-status").textContent = text;
}

/** The position of the chosen target among the labels shown, or −1 when none is chosen. */
export function chosenTarget() {
  const value = byId("move-target").value;
  return value === "" ? -1 : Number(value);
}

/** Wired once: `confirm()` for "Taşı"; `cancel()` for "İptal" and the backdrop. */
export function bindMoveWindow({ confirm, cancel }) {
  const modal = byId("move-modal");
  byId("move-confirm").addEventListener("click", confirm);
  byId("move-cancel").addEventListener("click", cancel);
  closeOnBackdrop(modal, cancel);
  // Selection mode beneath the window stays on.
}
