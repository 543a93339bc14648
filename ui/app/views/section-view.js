// The section view: a flat section's notes or a grouped section's group cards, with the header,
// the search field and the new-entry button.

import { FALLBACK_ICON } from "../rules/notes-rules.js";
import { getActiveSection } from "../state/notes.js";
import { bindContextMenuTrigger } from "../widgets/context-menu.js";
import { byId, setShown } from "../widgets/dom.js";
import { groupCardsHtml, notesMarkup, sectionSubtitle } from "./note-list.js";
import { drawAll, drawNotes, listState, wireList } from "./note-lists.js";

let showGroupMenu = () => {};

function setNewButton(label, tooltip) {
  const button = byId("btn-new-item");
  if (!button) return;
  const text = button.querySelector("span");
  if (text) text.textContent = label;
  button.title = tooltip;
}

/** Draws the active section; false when there is none to draw. */
export function renderSectionView() {
  const section = getActiveSection();
  if (!section) return false;
  const grouped = section.structure === "grouped";
  byId("section-title").textContent = section.name;
  byId("section-icon-display").textContent = section.icon || FALLBACK_ICON;
  byId("section-sub").textContent = sectionSubtitle(section);
  if (grouped) setNewButton("Yeni grup", "Yeni grup oluştur");
  else setNewButton("Yeni öğe", "Yeni öğe (Ctrl+N)");
  setShown("section-search-wrap", !grouped);
  setShown("btn-select-items", !grouped);
  const container = byId("items-container");
  if (grouped) {
    drawAll(container, groupCardsHtml(section.groups ?? []));
    for (const card of container.querySelectorAll(".group-card")) {
      bindContextMenuTrigger(card, (x, y) => showGroupMenu(card.dataset.id, x, y));
    }
    return true;
  }
  byId("search-items").placeholder = `${section.name} içinde ara`;
  drawNotes(
    container,
    notesMarkup(
      section.items ?? [],
      section.type,
      listState.query,
      "Burada henüz öğe yok. Yukarıdaki",
    ),
  );
  return true;
}

/**
 * Wired once at start. `list`: the row and card actions (see `wireList`); `showGroupMenu(id, x, y)`;
 * `newEntry()` for the new-entry button; `renameSection()` for a click on the title.
 */
export function bindSectionView({ list, showGroupMenu: groupMenu, newEntry, renameSection }) {
  showGroupMenu = groupMenu;
  wireList(byId("items-container"), list);
  byId("search-items").addEventListener("input", (event) => {
    listState.query = event.target.value;
    if (getActiveSection()?.structure !== "grouped") renderSectionView();
  });
  byId("btn-new-item").addEventListener("click", newEntry);
  byId("section-title").addEventListener("click", renameSection);
}
