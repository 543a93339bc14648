// The settings record: display preferences and the sections hidden on this device. Kept per
// account on the device only (the storage facade never uploads `settings`).

export const EDITOR_WIDTHS = Object.freeze({ narrow: 680, normal: 820, wide: 1100 });

export function defaultSettings() {
  return {
    sidebarHidden: false,
    hiddenSections: {},
    theme: "dark",
    fontSize: 17,
    lineHeight: 185,
    editorWidth: "normal",
    spellcheck: false,
    focusMode: false,
  };
}

const isBoolean = (v) => typeof v === "boolean";
const inRange = (lo, hi) => (v) => typeof v === "number" && v >= lo && v <= hi;

// A stored field that fails its test keeps the value already in force.
const ACCEPTS = {
  sidebarHidden: isBoolean,
  hiddenSections: (v) => v !== null && typeof v === "object" && !Array.isArray(v),
  theme: (v) => v === "light" || v === "dark",
  fontSize: inRange(14, 24),
  lineHeight: inRange(140, 220),
  editorWidth: (v) => Object.hasOwn(EDITOR_WIDTHS, v),
  spellcheck: isBoolean,
  focusMode: isBoolean,
};

/** The record `current` updated with every stored field that passes its test. */
export function readSettings(stored, current = defaultSettings()) {
  const next = { ...current };
  if (stored === null || typeof stored !== "object") return next;
  for (const [field, accepts] of Object.entries(ACCEPTS)) {
    if (accepts(stored[field])) next[field] = stored[field];
  }
  return next;
}

/** What the record means for the window: state markers and the three display values. */
export function settingsDisplay(record) {
  return {
    markers: {
      "sidebar-collapsed": record.sidebarHidden === true,
      "theme-light": record.theme === "light",
      "focus-mode": record.focusMode === true,
    },
    fontSize: `${record.fontSize}px`,
    lineHeight: (record.lineHeight / 100).toFixed(2),
    editorWidth: `${EDITOR_WIDTHS[record.editorWidth] ?? EDITOR_WIDTHS.normal}px`,
    spellcheck: record.spellcheck === true,
    focusMode: record.focusMode === true,
  };
}

/** The one in-memory record; starts with the defaults and is filled once signed in. */
export const settings = defaultSettings();

export async function loadSettings(api = globalThis.api) {
  const stored = await api.load("settings");
  Object.assign(settings, readSettings(stored, settings));
}

export function saveSettings(api = globalThis.api) {
  // Callers never wait, and a failed device write is not reported: the in-memory record stands.
  Promise.resolve()
    .then(() => api.save("settings", { ...settings, hiddenSections: { ...settings.hiddenSections } }))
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
