// The settings record's fields, their defaults and what a stored record means for the window.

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

// Locales of the interface that write a decimal comma.
const DECIMAL_COMMA = new Set(["tr-TR"]);

/** The line height as the settings window shows it: two decimals in the locale ("1,85", "1.85"). */
export function lineHeightLabel(lineHeight, locale) {
  const text = (lineHeight / 100).toFixed(2);
  return DECIMAL_COMMA.has(locale) ? text.replace(".", ",") : text;
}

/** A slider's value as an integer; `fallback` when it cannot be read. */
export function sliderValue(raw, fallback) {
  const value = Number.parseInt(raw, 10);
  return Number.isFinite(value) ? value : fallback;
}
