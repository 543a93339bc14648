// What the section and group views share: the one search text, drawing a long list a part at a
// time, and the gestures on rows and cards handed to the actions bound at start.

import { byId } from "../widgets/dom.js";

// A long list is drawn a part at a time: enough entries to fill the window at once, the rest in
// small parts, one a frame from the frame after the first, so that opening or searching a large
// section never blocks input and every frame keeps its 16 ms.
const FIRST_ENTRIES = 40;
const ENTRIES_PER_FRAME = 50;

/** The one search text shared by the section and the group view. */
export const listState = { query: "" };
/** The latest drawing of each list container; an older one still appending stops. */
const drawings = new WeakMap();

export function clearSearch() {
  listState.query = "";
  for (const id of ["search-items", "group-search"]) {
    const field = byId(id);
    if (field) field.value = "";
  }
}

/**
 * Draws `markup` (from note-list.js) into the container, the first part at once. `translated`:
 * its entries come in the interface language.
 */
export function drawNotes(container, markup) {
  const drawing = {};
  drawings.set(container, drawing);
  if (markup.message) {
    container.innerHTML = markup.message;
    return;
  }
  // Entries drawn in the interface language already are passed over by the page translator.
  const drawn = markup.translated ? " data-i18n-drawn" : "";
  container.innerHTML = `<div class="${markup.listClass}"${drawn}>${markup.markupOf(0, FIRST_ENTRIES)}</div>`;
  const list = container.firstElementChild;
  let next = FIRST_ENTRIES;
  const appendPart = () => {
    if (drawings.get(container) !== drawing || next >= markup.count) return;
    list.insertAdjacentHTML("beforeend", markup.markupOf(next, next + ENTRIES_PER_FRAME));
    next += ENTRIES_PER_FRAME;
    requestAnimationFrame(appendPart);
  };
  requestAnimationFrame(() => requestAnimationFrame(appendPart));
}

/** Markup drawn at once (group cards); any drawing still appending to the container stops. */
export function drawAll(container, html) {
  drawings.delete(container);
  container.innerHTML = html;
}

/**
 * Clicks and Enter on rows, cards and their delete buttons, handled once per container.
 * `actions`: activateNote(id, index, shiftKey), deleteNote(id), openGroup(id), deleteGroup(id).
 */
export function wireList(container, actions) {
  const act = (event) => {
    const target = event.target instanceof Element ? event.target : null;
    const entry = target?.closest(".note-row, .note-card, .group-card");
    if (!entry || !container.contains(entry)) return;
    const id = entry.dataset.id;
    const isGroup = entry.classList.contains("group-card");
    if (target.closest(".note-delete")) {
      if (isGroup) actions.deleteGroup(id);
      else actions.deleteNote(id);
    } else if (isGroup) {
      actions.openGroup(id);
    } else {
      actions.activateNote(id, Number(entry.dataset.index), event.shiftKey);
    }
  };
  container.addEventListener("click", act);
  container.addEventListener("keydown", (event) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    if (
      !(event.target instanceof Element) ||
      !event.target.matches(".note-row, .note-card, .group-card")
    )
      return;
    event.preventDefault();
    act(event);
  });
}
