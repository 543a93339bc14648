// The quick search window (`palette-overlay`): drawing the matches and handing the field's keys,
// typing and clicks to the actions bound at start.

import { escapeHtml } from "../rules/text.js";
import { byId } from "../widgets/dom.js";
import { matchSubtitle } from "./palette-rules.js";

const overlay = () => byId("palette-overlay");
const field = () => byId("palette-input");
const results = () => byId("palette-results");

export const isPaletteShown = () => overlay()?.hidden === false;
export const paletteFieldText = () => field()?.value ?? "";

function rowHtml(entry, index, highlighted, q) {
  return (
    `<div class="palette-item${highlighted ? " active" : ""}" role="option" id="palette-item-${index}"` +
    ` data-index="${index}" aria-selected="${highlighted}">` +
    `<span class="palette-item-icon" data-i18n-skip>${escapeHtml(entry.icon)}</span>` +
    `<span class="palette-item-body"><span class="palette-item-title">${escapeHtml(entry.title)}</span>` +
    `<span class="palette-item-sub">${escapeHtml(matchSubtitle(entry, q))}</span></span></div>`
  );
}

/** Draws the matches of query `q` with row `highlight` marked and scrolled into view. */
export function renderPaletteResults(matches, highlight, q) {
  const list = results();
  if (!list) return;
  if (matches.length === 0) {
    list.innerHTML = '<div class="palette-empty">Sonuç bulunamadı.</div>';
    field()?.removeAttribute("aria-activedescendant");
    return;
  }
  list.innerHTML = matches.map((entry, i) => rowHtml(entry, i, i === highlight, q)).join("");
  field()?.setAttribute("aria-activedescendant", `palette-item-${highlight}`);
  list.querySelector(".palette-item.active")?.scrollIntoView({ block: "nearest" });
}

/** Shows the window with an empty field and puts the input focus into it. */
export function showPalette() {
  const input = field();
  input.value = "";
  overlay().hidden = false;
  input.focus();
}

export function hidePalette() {
  overlay().hidden = true;
  field().value = "";
}

/**
 * Wired once at start. `actions`: `typed()` after each change of the field, `move(step)` for
 * ↓ (+1) and ↑ (−1), `enter()`, `close()`, `pick(index)` for a click on a row.
 */
export function bindPalette(actions) {
  const input = field();
  const list = results();
  const layer = overlay();
  if (!input || !list || !layer) return;
  input.addEventListener("input", () => actions.typed());
  input.addEventListener("keydown", (event) => {
    if (event.isComposing) return;
    const handlers = {
      ArrowDown: () => actions.move(1),
      ArrowUp: () => actions.move(-1),
      Enter: () => actions.enter(),
      Escape: () => actions.close(),
    };
    const handle = handlers[event.key];
    if (!handle) return;
    // The field's four keys are the palette's own; nothing beneath it sees them.
    event.preventDefault();
    event.stopPropagation();
    handle();
  });
  list.addEventListener("click", (event) => {
    const row = event.target instanceof Element ? event.target.closest(".palette-item") : null;
    if (row) actions.pick(Number(row.dataset.index));
  });
  layer.addEventListener("click", (event) => {
    if (event.target === layer) actions.close();
  });
}
