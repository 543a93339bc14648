// The settings window (`settings-modal`): theme, font size, line height, editor width and spell
// checking, with the interface language picker and the backups folder. Every change is applied at
// once and saved; a slider is applied while it moves and saved when it is released.

import { lineHeightLabel, settingsDisplay, sliderValue } from "../rules/settings-rules.js";
import { applySettings, saveSettings, setSetting, settings } from "../state/settings.js";
import { closeOnBackdrop } from "../widgets/dialog-window.js";
import { byId } from "../widgets/dom.js";

const SLIDERS = [
  { id: "settings-font-size", field: "fontSize", label: "settings-font-label", fallback: 17 },
  { id: "settings-line-height", field: "lineHeight", label: "settings-line-label", fallback: 185 },
];
const PICKERS = [
  { id: "settings-theme", field: "theme" },
  { id: "settings-width", field: "editorWidth" },
];

/** What the window shows of the backup: the note's text (none: the box stays hidden). */
const backup = { note: () => "" };

function showLabels() {
  const view = settingsDisplay(settings);
  byId("settings-font-label").textContent = view.fontSize;
  byId("settings-line-label").textContent = lineHeightLabel(
    settings.lineHeight,
    globalThis.VeloraI18n?.locale ?? "tr-TR",
  );
}

function markPickers() {
  for (const { id, field } of PICKERS) {
    for (const option of byId(id).querySelectorAll("[data-value]")) {
      const chosen = option.dataset.value === settings[field];
      option.classList.toggle("selected", chosen);
      option.setAttribute("aria-checked", String(chosen));
    }
  }
}

/** The automatic backup's line; refreshed on opening and after each automatic backup. */
export function refreshBackupNote() {
  const box = byId("settings-backup-note");
  if (!box) return;
  const text = backup.note();
  box.textContent = text;
  box.hidden = !text;
}

export const isSettingsOpen = () => byId("settings-modal")?.hidden === false;

export function openSettings() {
  const modal = byId("settings-modal");
  if (!modal) return;
  markPickers();
  for (const { id, field } of SLIDERS) byId(id).value = String(settings[field]);
  showLabels();
  byId("settings-spellcheck").checked = settings.spellcheck;
  refreshBackupNote();
  modal.hidden = false;
  modal.querySelector(".option-tile.selected")?.focus({ preventScroll: true });
}

export function closeSettings() {
  const modal = byId("settings-modal");
  if (modal) modal.hidden = true;
}

function bindSlider({ id, field, fallback }) {
  const slider = byId(id);
  slider.addEventListener("input", () => {
    settings[field] = sliderValue(slider.value, fallback);
    showLabels();
    applySettings();
  });
  // "change" comes when the value is committed: the thumb released, or a key press done.
  slider.addEventListener("change", () => {
    settings[field] = sliderValue(slider.value, fallback);
    applySettings();
    saveSettings();
  });
}

/**
 * Wired once at start. `backupNote()` gives the automatic backup's line (empty hides the box);
 * `openBackupsFolder()` is the "Yedek Klasörü" button's action.
 */
export function bindSettingsWindow({ backupNote, openBackupsFolder }) {
  const modal = byId("settings-modal");
  if (!modal) return;
  if (backupNote) backup.note = backupNote;
  for (const { id, field } of PICKERS) {
    byId(id).addEventListener("click", (event) => {
      const option = event.target instanceof Element ? event.target.closest("[data-value]") : null;
      if (!option) return;
      setSetting(field, option.dataset.value);
      markPickers();
    });
  }
  for (const slider of SLIDERS) bindSlider(slider);
  byId("settings-spellcheck").addEventListener("change", (event) =>
    setSetting("spellcheck", event.target.checked),
  );
  byId("settings-open-backups").addEventListener("click", openBackupsFolder);
  byId("settings-close").addEventListener("click", closeSettings);
  closeOnBackdrop(modal, closeSettings);
}
