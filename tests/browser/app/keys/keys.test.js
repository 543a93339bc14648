// The keyboard layer in Chromium: each shortcut of the table once, Ctrl+N and Ctrl+F with the
// editor open, the Escape order with several layers open, and no key acting before sign-in.
import { test } from "node:test";
import assert from "node:assert/strict";
import { newDevice, openApp, openSignedIn, useServerAndBrowser } from "../../fixture.js";

let page;

const env = useServerAndBrowser({
  async setUp() {
    ({ page } = await openSignedIn(env, "tuslar@ornek.com"));
    await page.evaluate(async () => {
      const { notesState, persistSections } = await import("./app/state/notes.js");
      const { openFirstSection } = await import("./app/views/navigation.js");
      const note = (id) => ({
        id,
        title: id,
        content: `<p>${id}</p>`,
        images: [],
        createdAt: 1,
        updatedAt: 1,
      });
      notesState.sections = [
        {
          id: "s_1",
          name: "Bir",
          structure: "flat",
          type: "list",
          icon: "📚",
          color: "#ff6126",
          sortOrder: 0,
          hidden: false,
          items: [note("i_1"), note("i_2")],
          createdAt: 1,
          updatedAt: 1,
        },
      ];
      await persistSections();
      openFirstSection();
      // Every write, by key.
      window.__saves = [];
      const original = window.api.save;
      window.api.save = (key, value) => {
        window.__saves.push(key);
        return (window.__lastSave = original(key, value));
      };
      // The notes have a write of their own.
      const saveNotes = window.api.saveNotes;
      window.api.saveNotes = (list) => {
        window.__saves.push("sections");
        return (window.__lastSave = saveNotes(list));
      };
      // Selection mode belongs to another feature; a stand-in registers the way it will.
      const { registerSelection } = await import("./app/keys/keyboard.js");
      window.__selection = { on: false, selectAll: 0 };
      registerSelection({
        isActive: () => window.__selection.on,
        selectAll: () => (window.__selection.selectAll += 1),
        exit: () => (window.__selection.on = false),
      });
    });
  },
});

const shown = (selector) => page.isVisible(selector);
const bodyHas = (marker) => page.evaluate((m) => document.body.classList.contains(m), marker);
const focused = () => page.evaluate(() => document.activeElement?.id ?? "");
const saves = () => page.evaluate(() => window.__saves.splice(0));
const openNote = async (id) => {
  await page.click(`#items-container [data-id="${id}"]`);
  await page.waitForSelector("#item-editor-view:not([hidden])");
};
const closeEverything = async () => {
  for (let i = 0; i < 6; i += 1) await page.keyboard.press("Escape");
};

test("each shortcut of the table once", async () => {
  const cases = [
    {
      keys: "Control+k",
      check: async () => assert.equal(await shown("#palette-overlay"), true),
    },
    {
      keys: "Control+s",
      check: async () => assert.deepEqual(await saves(), ["sections"], "the whole notes value"),
    },
    {
      keys: "Control+\\",
      check: async () => {
        assert.equal(await bodyHas("sidebar-collapsed"), true);
        assert.equal(await shown("#sidebar-reveal"), true);
        assert.deepEqual(await saves(), ["settings"]);
        await page.keyboard.press("Control+Shift+|");
        assert.equal(await bodyHas("sidebar-collapsed"), false, "Shift is ignored");
      },
    },
    {
      keys: "Control+Shift+H",
      check: async () => assert.equal(await shown("#hidden-modal"), true),
    },
    {
      keys: "Control+Shift+F",
      check: async () => {
        assert.equal(await bodyHas("focus-mode"), true);
        await page.keyboard.press("Control+Shift+F");
        assert.equal(await bodyHas("focus-mode"), false);
      },
    },
    {
      keys: "Control+n",
      check: async () => {
        assert.equal(await shown("#modal"), true, "the new-item button was pressed");
        assert.equal(await page.textContent("#modal-title"), "Yeni Öğe");
      },
    },
    {
      keys: "Control+f",
      check: async () => assert.equal(await focused(), "search-items"),
    },
    {
      before: () => page.evaluate(() => (window.__selection.on = true)),
      keys: "Control+a",
      check: async () => {
        assert.equal(await page.evaluate(() => window.__selection.selectAll), 1);
        await page.keyboard.press("Escape");
        assert.equal(await page.evaluate(() => window.__selection.on), false, "Escape leaves it");
      },
    },
    {
      before: () => page.click("#btn-section-more"),
      keys: "Escape",
      check: async () => assert.equal(await shown("#section-more-menu"), false),
    },
  ];
  for (const { before, keys, check } of cases) {
    await before?.();
    await saves();
    await page.keyboard.press(keys);
    await check();
    await closeEverything();
  }
  // Ctrl+A outside selection mode keeps its own meaning.
  await page.evaluate(() => (window.__selection.on = false));
  await page.keyboard.press("Control+a");
  assert.equal(await page.evaluate(() => window.__selection.selectAll), 1);
});

test("with the editor open Ctrl+N does nothing and Ctrl+F stays the platform's; Ctrl+S writes a pending edit", async () => {
  await openNote("i_1");
  const ctrlN = await page.evaluate(() => {
    const event = new KeyboardEvent("keydown", {
      key: "n",
      ctrlKey: true,
      bubbles: true,
      cancelable: true,
    });
    document.getElementById("editor-content").dispatchEvent(event);
    return event.defaultPrevented;
  });
  assert.equal(ctrlN, true, "always suppressed");
  assert.equal(await shown("#modal"), false);
  const ctrlF = await page.evaluate(() => {
    const event = new KeyboardEvent("keydown", {
      key: "f",
      ctrlKey: true,
      bubbles: true,
      cancelable: true,
    });
    document.getElementById("editor-content").dispatchEvent(event);
    return event.defaultPrevented;
  });
  assert.equal(ctrlF, false, "the platform's find stays available");
  assert.equal(await focused(), "editor-content");

  await page.keyboard.type("yeni metin");
  await saves();
  await page.keyboard.press("Control+s");
  assert.deepEqual(await saves(), ["sections"], "written at once, not after 700 ms");
  const stored = await page.evaluate(async () => {
    await window.__lastSave;
    const value = await window.api.load("sections");
    return value.sections[0].items[0].content;
  });
  assert.match(stored, /yeni metin/);
});

test("Escape closes one layer per press, in order", async () => {
  // Editor with focus mode, the hidden-sections and settings windows, and the palette on top.
  await page.keyboard.press("Control+Shift+F");
  await page.evaluate(async () => {
    const { openHiddenSectionsModal } = await import("./app/views/hidden-sections-window.js");
    const { openSettings } = await import("./app/settings-window/settings-window.js");
    openHiddenSectionsModal();
    openSettings();
  });
  await page.keyboard.press("Control+k");
  const state = async () => ({
    palette: await shown("#palette-overlay"),
    settings: await shown("#settings-modal"),
    hidden: await shown("#hidden-modal"),
    focus: await bodyHas("focus-mode"),
    editor: await shown("#item-editor-view"),
  });
  const steps = [];
  for (let i = 0; i < 5; i += 1) {
    await page.keyboard.press("Escape");
    steps.push(await state());
  }
  const all = { palette: true, settings: true, hidden: true, focus: true, editor: true };
  assert.deepEqual(steps, [
    { ...all, palette: false },
    { ...all, palette: false, settings: false },
    { ...all, palette: false, settings: false, hidden: false },
    { palette: false, settings: false, hidden: false, focus: false, editor: true },
    { palette: false, settings: false, hidden: false, focus: false, editor: false },
  ]);
});

test("Escape in a dialog's field closes only the dialog", async () => {
  await openNote("i_2");
  await page.click("#editor-title");
  assert.equal(await shown("#modal"), true);
  await page.keyboard.press("Escape");
  assert.equal(await shown("#modal"), false);
  assert.equal(await shown("#item-editor-view"), true);
  await page.keyboard.press("Escape");
  assert.equal(await shown("#item-editor-view"), false);
});

test("before sign-in no key acts", async () => {
  const context = await newDevice(env);
  const signedOut = await openApp(context, env.server);
  await signedOut.keyboard.press("Control+k");
  await signedOut.keyboard.press("Control+\\");
  assert.equal(await signedOut.isVisible("#palette-overlay"), false);
  assert.equal(
    await signedOut.evaluate(() => document.body.classList.contains("sidebar-collapsed")),
    false,
  );
  await context.close();
});
