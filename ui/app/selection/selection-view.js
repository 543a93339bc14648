// What selection mode shows: the floating bar with the count and the actions, the "Seç"/"Bitti"
// entries of the ⋯ menus, the `bulk-active` marker, and the marks on the rows already drawn.

import { formatCount } from "../content/note-text.js";
import { byId, makeElement } from "../widgets/dom.js";
import { selectionCountText } from "./selection-rules.js";

const SELECT_BUTTONS = ["btn-select-items", "btn-select-group-items"];
const ACTIONS = ["bulk-move", "bulk-export", "bulk-delete"];

/** The bar, the menu entries and the page marker for the mode being `active` with `count` picked. */
export function renderSelectionUi(active, count) {
  globalThis.document.body.classList.toggle("bulk-active", active);
  byId("bulk-bar").hidden = !active;
  byId("bulk-count").textContent = selectionCountText(count, formatCount);
  for (const id of ACTIONS) byId(id).disabled = count === 0;
  for (const id of SELECT_BUTTONS) {
    const button = byId(id);
    if (!button) continue;
    button.classList.toggle("active", active);
    const label = button.querySelector("span");
    if (label) label.textContent = active ? "Bitti" : "Seç";
  }
}

/** The list container on screen: the group's while a group is open, else the section's. */
export const listOnScreen = () =>
  byId(
    globalThis.document.body.classList.contains("view-group")
      ? "group-items-container"
      : "items-container",
  );

/**
 * Sets the marks of the rows and cards already drawn; rows drawn later carry them in their markup.
 * Only the rows whose mark changes are written: select all may change a thousand at once.
 */
export function markRows(isSelected) {
  for (const row of listOnScreen().querySelectorAll(".note-row, .note-card")) {
    if (!row.classList.contains("selectable")) {
      const check = makeElement("span", "item-check");
      check.setAttribute("aria-hidden", "true");
      row.prepend(check);
      row.classList.add("selectable");
    }
    const on = isSelected(row.dataset.id);
    if (row.classList.contains("selected") !== on) row.classList.toggle("selected", on);
  }
}

/**
 * Wired once: `selectAll()`, `move()`, `exportNotes()`, `remove()` and `cancel()` for the bar's
 * buttons, `toggle()` for both "Seç" entries.
 */
export function bindSelectionUi({ selectAll, move, exportNotes, remove, cancel, toggle }) {
  byId("bulk-select-all").addEventListener("click", selectAll);
  byId("bulk-move").addEventListener("click", move);
  byId("bulk-export").addEventListener("click", exportNotes);
  byId("bulk-delete").addEventListener("click", remove);
  byId("bulk-cancel").addEventListener("click", cancel);
  for (const id of SELECT_BUTTONS) byId(id)?.addEventListener("click", toggle);
}
