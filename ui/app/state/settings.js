// The settings record: display preferences and the sections hidden on this device. Kept per
// account on the device only (the storage facade never uploads `settings`).

import { defaultSettings, readSettings, settingsDisplay } from "../rules/settings-rules.js";

/** The one in-memory record; starts with the defaults and is filled once signed in. */
export const settings = defaultSettings();

export async function loadSettings(api = globalThis.api) {
  const stored = await api.load("settings");
  Object.assign(settings, readSettings(stored, settings));
}

export function saveSettings(api = globalThis.api) {
  // Callers never wait, and a failed device write is not reported: the in-memory record stands.
  Promise.resolve()
    .then(() =>
      api.save("settings", { ...settings, hiddenSections: { ...settings.hiddenSections } }),
    )
    .catch(() => {});
}

export function applySettings(doc = globalThis.document) {
  const view = settingsDisplay(settings);
  for (const [marker, on] of Object.entries(view.markers)) doc.body.classList.toggle(marker, on);
  const root = doc.documentElement.style;
  root.setProperty("--editor-font-size", view.fontSize);
  root.setProperty("--editor-line-height", view.lineHeight);
  root.setProperty("--editor-width", view.editorWidth);
  const editing = doc.getElementById("editor-content");
  if (editing) editing.spellcheck = view.spellcheck;
  const focusButton = doc.getElementById("btn-focus-mode");
  if (focusButton) {
    focusButton.classList.toggle("active", view.focusMode);
    focusButton.setAttribute("aria-pressed", String(view.focusMode));
  }
}

export function setSetting(key, value) {
  settings[key] = value;
  applySettings();
  saveSettings();
}
