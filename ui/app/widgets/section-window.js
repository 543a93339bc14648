// The section dialog (`section-modal`), used to create and to edit a section.

import { closeOnBackdrop, wireDialogField } from "./dialog-window.js";
import { byId } from "./dom.js";
import { DEFAULT_SECTION, SECTION_NAME_MAX } from "../rules/section-rules.js";

const PICKERS = {
  structure: "section-modal-structure",
  type: "section-modal-type",
  color: "section-modal-color",
};

let onSave = null;
let icon = DEFAULT_SECTION.emoji;

const options = (pickerId) => [...byId(pickerId).querySelectorAll("[data-value]")];

function mark(pickerId, value) {
  for (const option of options(pickerId)) {
    const on = option.dataset.value === value;
    option.classList.toggle("selected", on);
    option.setAttribute("aria-checked", String(on));
  }
}

const marked = (pickerId) =>
  options(pickerId).find((o) => o.classList.contains("selected"))?.dataset.value;

function close() {
  byId("section-modal").hidden = true;
  onSave = null;
}

function save() {
  const nameField = byId("section-modal-name");
  const name = nameField.value.trim().slice(0, SECTION_NAME_MAX);
  if (!name) {
    nameField.focus();
    return;
  }
  const choice = {
    name,
    structure: marked(PICKERS.structure) ?? DEFAULT_SECTION.structure,
    type: marked(PICKERS.type) ?? DEFAULT_SECTION.type,
    emoji: icon,
    color: marked(PICKERS.color) ?? DEFAULT_SECTION.color,
  };
  const callback = onSave;
  close();
  callback?.(choice);
}

export function openSectionModal({
  title = "Yeni Bölüm",
  initialName = DEFAULT_SECTION.name,
  initialStructure = DEFAULT_SECTION.structure,
  initialType = DEFAULT_SECTION.type,
  initialEmoji = DEFAULT_SECTION.emoji,
  initialColor = DEFAULT_SECTION.color,
  onSave: callback,
} = {}) {
  byId("section-modal-title").textContent = title;
  const nameField = byId("section-modal-name");
  nameField.value = initialName;
  mark(PICKERS.structure, initialStructure);
  mark(PICKERS.type, initialType);
  mark(PICKERS.color, initialColor);
  icon = initialEmoji;
  const listed = options("section-modal-emoji").some((o) => o.dataset.value === initialEmoji);
  mark("section-modal-emoji", initialEmoji);
  byId("section-modal-emoji-custom").value = listed ? "" : initialEmoji;
  onSave = callback ?? null;
  byId("section-modal").hidden = false;
  nameField.focus();
  nameField.select();
}

/** Wired once when the workspace module starts. */
export function setupSectionWindow() {
  const modal = byId("section-modal");
  if (!modal) return;
  const custom = byId("section-modal-emoji-custom");
  for (const pickerId of Object.values(PICKERS)) {
    byId(pickerId).addEventListener("click", (event) => {
      const option = event.target instanceof Element ? event.target.closest("[data-value]") : null;
      if (option) mark(pickerId, option.dataset.value);
    });
  }
  byId("section-modal-emoji").addEventListener("click", (event) => {
    const option = event.target instanceof Element ? event.target.closest("[data-value]") : null;
    if (!option) return;
    icon = option.dataset.value;
    mark("section-modal-emoji", icon);
    custom.value = "";
  });
  custom.addEventListener("input", () => {
    const typed = custom.value.trim();
    if (!typed) return;
    icon = typed;
    mark("section-modal-emoji", null);
  });
  byId("section-modal-save").addEventListener("click", save);
  byId("section-modal-cancel").addEventListener("click", close);
  closeOnBackdrop(modal, close);
  wireDialogField(byId("section-modal-name"), { save, cancel: close });
}
