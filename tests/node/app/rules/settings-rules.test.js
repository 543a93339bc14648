import { test } from "node:test";
import assert from "node:assert/strict";
import {
  defaultSettings,
  readSettings,
  lineHeightLabel,
  settingsDisplay,
  sliderValue,
} from "../../../../ui/app/rules/settings-rules.js";

test("loading takes each field that passes its test and nothing else", () => {
  const d = defaultSettings();
  const cases = [
    [null, {}],
    ["text", {}],
    [{ fontSize: 30 }, {}],
    [{ fontSize: 14 }, { fontSize: 14 }],
    [{ fontSize: 24 }, { fontSize: 24 }],
    [{ fontSize: "18" }, {}],
    [{ lineHeight: 143 }, { lineHeight: 143 }],
    [{ lineHeight: 139 }, {}],
    [{ lineHeight: 220 }, { lineHeight: 220 }],
    [{ theme: "light" }, { theme: "light" }],
    [{ theme: "sepia" }, {}],
    [{ editorWidth: "wide" }, { editorWidth: "wide" }],
    [{ editorWidth: "huge" }, {}],
    [{ editorWidth: "toString" }, {}],
    [{ hiddenSections: "s1" }, {}],
    [{ hiddenSections: ["s1"] }, {}],
    [{ hiddenSections: { s1: true } }, { hiddenSections: { s1: true } }],
    [{ sidebarHidden: 1, spellcheck: true, focusMode: "yes" }, { spellcheck: true }],
    [{ unknown: 5, fontSize: 20 }, { fontSize: 20 }],
  ];
  for (const [stored, changed] of cases) {
    assert.deepEqual(readSettings(stored), { ...d, ...changed }, JSON.stringify(stored));
  }
});

test("a bad field keeps the value already in force", () => {
  const current = { ...defaultSettings(), fontSize: 20 };
  assert.equal(readSettings({ fontSize: 99 }, current).fontSize, 20);
});

test("display values and markers", () => {
  assert.deepEqual(settingsDisplay(defaultSettings()), {
    markers: { "sidebar-collapsed": false, "theme-light": false, "focus-mode": false },
    fontSize: "17px",
    lineHeight: "1.85",
    editorWidth: "820px",
    spellcheck: false,
    focusMode: false,
  });
  const custom = settingsDisplay({
    ...defaultSettings(),
    theme: "light",
    sidebarHidden: true,
    focusMode: true,
    lineHeight: 140,
    editorWidth: "narrow",
    fontSize: 22,
  });
  assert.deepEqual(custom.markers, {
    "sidebar-collapsed": true,
    "theme-light": true,
    "focus-mode": true,
  });
  assert.deepEqual(
    [custom.fontSize, custom.lineHeight, custom.editorWidth],
    ["22px", "1.40", "680px"],
  );
  assert.equal(settingsDisplay({ ...defaultSettings(), editorWidth: "odd" }).editorWidth, "820px");
});

test("a slider's value as an integer, or the fallback when it cannot be read", () => {
  const cases = [
    ["18", 17, 18],
    ["185", 185, 185],
    ["", 17, 17],
    ["abc", 185, 185],
    [undefined, 17, 17],
  ];
  for (const [raw, fallback, expected] of cases) assert.equal(sliderValue(raw, fallback), expected);
});

test("the line height's label is written in the interface's locale", () => {
  const cases = [
    [185, "tr-TR", "1,85"],
    [185, "en-US", "1.85"],
    [140, "tr-TR", "1,40"],
    [220, "en-US", "2.20"],
  ];
  for (const [value, locale, want] of cases) assert.equal(lineHeightLabel(value, locale), want);
});
