import { test } from "node:test";
import assert from "node:assert/strict";
import { keyName, matchShortcut } from "../../../../ui/app/keys/shortcut-rules.js";

const calm = { menuOpen: false, editorOpen: false, selectionMode: false };
const press = (key, mods = "", code = "") => ({
  key,
  code,
  ctrlKey: mods.includes("c"),
  metaKey: mods.includes("m"),
  shiftKey: mods.includes("s"),
  altKey: mods.includes("a"),
});

test("the table: action and suppression per key and state", () => {
  const cases = [
    // [press, state, expected]
    [press("k", "c"), calm, { action: "openPalette", suppress: true }],
    [press("K", "c"), calm, { action: "openPalette", suppress: true }],
    [press("k", "m"), calm, { action: "openPalette", suppress: true }],
    [press("K", "cs"), calm, null],
    [press("k"), calm, null],
    [press("s", "c"), calm, { action: "save", suppress: true }],
    [press("S", "cs"), calm, null],
    [press("\\", "c"), calm, { action: "toggleSidebar", suppress: true }],
    [press("|", "cs"), calm, { action: "toggleSidebar", suppress: true }],
    [press("|", "c"), calm, { action: "toggleSidebar", suppress: true }],
    [press("|", "ca"), calm, null], // AltGr on Windows types "|": not a shortcut
    [press("H", "cs"), calm, { action: "openHiddenSections", suppress: true }],
    [press("h", "c"), calm, null],
    [press("F", "cs"), calm, { action: "toggleFocusMode", suppress: true }],
    [
      press("F", "cs"),
      { ...calm, editorOpen: true },
      { action: "toggleFocusMode", suppress: true },
    ],
    [press("n", "c"), calm, { action: "newNote", suppress: true }],
    [press("n", "c"), { ...calm, editorOpen: true }, { action: null, suppress: true }],
    [press("a", "c"), calm, null],
    [press("a", "c"), { ...calm, selectionMode: true }, { action: "selectAll", suppress: true }],
    [press("f", "c"), calm, { action: "findInList", suppress: "if-done" }],
    [press("f", "c"), { ...calm, editorOpen: true }, null],
    [press("Escape"), { ...calm, menuOpen: true }, { action: "closeMenus", suppress: true }],
    [press("Escape"), calm, { action: "escapeOrder", suppress: false }],
    [press("Escape", "s"), calm, { action: "escapeOrder", suppress: false }],
    [press("л", "c", "KeyK"), calm, { action: "openPalette", suppress: true }],
    [press("x", "c"), calm, null],
    [press("Enter"), calm, null],
  ];
  for (const [p, state, expected] of cases) {
    assert.deepEqual(matchShortcut(p, state), expected, JSON.stringify([p, state]));
  }
});

test("key names", () => {
  const cases = [
    [{ key: "K" }, "k"],
    [{ key: "|" }, "\\"],
    [{ key: "\\" }, "\\"],
    [{ key: "ı", code: "KeyI" }, "i"],
    [{ key: "Escape", code: "Escape" }, "Escape"],
    [{ key: "ArrowDown" }, "ArrowDown"],
    [{ key: "1", code: "Digit1" }, "1"],
  ];
  for (const [p, name] of cases) assert.equal(keyName(p), name, JSON.stringify(p));
});
