// The hidden-sections window: the sections hidden on this device, each with "Göster".

import { FALLBACK_ICON } from "../rules/notes-rules.js";
import { findSectionById } from "../state/notes.js";
import { settings } from "../state/settings.js";
import { closeOnBackdrop } from "../widgets/dialog-window.js";
import { byId, makeElement } from "../widgets/dom.js";

export function renderHiddenSections() {
  const list = byId("hidden-modal-list");
  if (!list) return;
  const hidden = Object.keys(settings.hiddenSections)
    .filter((id) => settings.hiddenSections[id] === true)
    .map(findSectionById)
    .filter(Boolean);
  list.replaceChildren();
  if (hidden.length === 0) {
    list.appendChild(makeElement("p", "empty-message", "Şu an gizli bölüm yok."));
    return;
  }
  for (const section of hidden) {
    const row = makeElement("div", "hidden-row");
    const name = makeElement("span", "", `${section.icon || FALLBACK_ICON}  ${section.name}`);
    const show = makeElement("button", "btn btn-secondary", "Göster");
    show.type = "button";
    show.dataset.sectionId = section.id;
    row.append(name, show);
    list.appendChild(row);
  }
}

export function openHiddenSectionsModal() {
  const modal = byId("hidden-modal");
  if (!modal) return;
  renderHiddenSections();
  modal.hidden = false;
}

/** Wired once at start: `show(sectionId)` makes a hidden section visible again. */
export function bindHiddenSectionsWindow({ show }) {
  const modal = byId("hidden-modal");
  const close = () => {
    modal.hidden = true;
  };
  byId("hidden-modal-close").addEventListener("click", close);
  closeOnBackdrop(modal, close);
  byId("hidden-modal-list").addEventListener("click", (event) => {
    const button =
      event.target instanceof Element ? event.target.closest("button[data-section-id]") : null;
    if (button) show(button.dataset.sectionId);
  });
}
