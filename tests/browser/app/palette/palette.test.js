// The quick search palette in Chromium: Ctrl+K, typing with Turkish case rules, moving with the
// arrows, Enter opening the note, hidden sections left out, and Escape closing one layer a press.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openSignedIn, useServerAndBrowser } from "../../fixture.js";

let page;

const env = useServerAndBrowser({
  async setUp() {
    ({ page } = await openSignedIn(env, "palet@ornek.com"));
    await page.evaluate(async () => {
      const { notesState, persistSections } = await import("./app/state/notes.js");
      const { setSetting } = await import("./app/state/settings.js");
      const { openFirstSection } = await import("./app/views/navigation.js");
      const note = (id, title, content) => ({
        id,
        title,
        content,
        images: [],
        createdAt: 1,
        updatedAt: 1,
      });
      const base = { type: "list", color: "#ff6126", hidden: false, createdAt: 1, updatedAt: 1 };
      notesState.sections = [
        {
          ...base,
          id: "s_gunluk",
          name: "Günlük",
          icon: "📓",
          structure: "flat",
          sortOrder: 0,
          items: [
            note("i_sabah", "Sabah", "<p>Kahvaltıda IŞIK vardı</p>"),
            note("i_aksam", "Akşam", "<p>İstanbul'da yürüyüş</p>"),
          ],
        },
        {
          ...base,
          id: "s_ders",
          name: "Dersler",
          icon: "🧪",
          structure: "grouped",
          sortOrder: 1,
          groups: [
            {
              id: "g_fizik",
              name: "Fizik",
              sortOrder: 0,
              items: [note("i_optik", "Optik", "<p>ışık kırılması ve mercekler</p>")],
            },
          ],
        },
        {
          ...base,
          id: "s_gizli",
          name: "Gizli",
          icon: "🔒",
          structure: "flat",
          sortOrder: 2,
          items: [note("i_sir", "Sır", "<p>ışık saklı</p>")],
        },
      ];
      await persistSections();
      setSetting("hiddenSections", { s_gizli: true });
      openFirstSection();
    });
  },
});

const titles = () =>
  page.$$eval("#palette-results .palette-item-title", (els) => els.map((e) => e.textContent));
const highlighted = () =>
  page.$eval("#palette-results .palette-item.active .palette-item-title", (e) => e.textContent);
const paletteShown = () => page.isVisible("#palette-overlay");
const editorTitle = () => page.textContent("#editor-title");

test("Ctrl+K, type, arrows and Enter open the right note in its group", async () => {
  await page.keyboard.press("Control+k");
  assert.equal(await paletteShown(), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), "palette-input");
  assert.deepEqual(
    await titles(),
    ["Sabah", "Akşam", "Optik"],
    "every visible note, hidden left out",
  );

  await page.keyboard.type("IŞIK");
  await page.waitForFunction(
    () => document.querySelectorAll("#palette-results .palette-item").length === 2,
  );
  assert.deepEqual(await titles(), ["Sabah", "Optik"], "IŞIK finds ışık in either case");
  assert.deepEqual(
    await page.$$eval("#palette-results .palette-item-sub", (els) => els.map((e) => e.textContent)),
    ["Günlük · Kahvaltıda IŞIK vardı", "Fizik › Dersler · ışık kırılması ve mercekler"],
  );
  await page.keyboard.press("ArrowDown");
  assert.equal(await highlighted(), "Optik");
  await page.keyboard.press("ArrowDown");
  assert.equal(await highlighted(), "Sabah", "wraps at the end");
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("Enter");

  assert.equal(await paletteShown(), false);
  await page.waitForSelector("#item-editor-view:not([hidden])");
  assert.equal(await editorTitle(), "Optik");
  assert.deepEqual(
    await page.evaluate(async () => {
      const { notesState } = await import("./app/state/notes.js");
      return [notesState.activeSectionId, notesState.activeGroupId, notesState.activeItemId];
    }),
    ["s_ders", "g_fizik", "i_optik"],
  );
  assert.equal(await page.inputValue("#palette-input"), "", "closing clears the field");
});

test("Enter right after typing opens a match of what was typed; İ finds i", async () => {
  await page.click("#btn-back-from-editor");
  await page.keyboard.press("Control+K");
  await page.keyboard.type("İSTANBUL");
  await page.keyboard.press("Enter"); // within the 90 ms wait
  await page.waitForSelector("#item-editor-view:not([hidden])");
  assert.equal(await editorTitle(), "Akşam");
});

test("no match says so; the search button opens it too; a click on the backdrop closes", async () => {
  await page.click("#btn-back-from-editor");
  await page.click("#btn-palette");
  assert.equal(await paletteShown(), true);
  await page.keyboard.type("sır");
  await page.waitForSelector("#palette-results .palette-empty");
  assert.equal(
    await page.textContent("#palette-results"),
    "Sonuç bulunamadı.",
    "hidden sections stay out",
  );
  await page.mouse.click(5, 5);
  assert.equal(await paletteShown(), false);
});

test("a click on a row opens it", async () => {
  await page.keyboard.press("Control+k");
  await page.click("#palette-results .palette-item:nth-child(2)");
  await page.waitForSelector("#item-editor-view:not([hidden])");
  assert.equal(await editorTitle(), "Akşam");
});

test("Escape in the palette over an open note closes only the palette; the next one the editor", async () => {
  assert.equal(await page.isVisible("#item-editor-view"), true);
  await page.keyboard.press("Control+k");
  await page.keyboard.press("Escape");
  assert.equal(await paletteShown(), false);
  assert.equal(await page.isVisible("#item-editor-view"), true);
  assert.equal(
    await page.evaluate(() => document.activeElement.id),
    "editor-content",
    "the focus goes back to the note",
  );
  await page.keyboard.press("Escape");
  assert.equal(await page.isVisible("#item-editor-view"), false);
  assert.equal(await page.isVisible("#section-view"), true);
});

test("each opening shows the notes as they are: renamed, hidden, replaced by a poll", async () => {
  await page.keyboard.press("Escape");
  const listed = async () => {
    await page.keyboard.press("Control+k");
    const now = await titles();
    await page.keyboard.press("Escape");
    return now;
  };
  assert.deepEqual(await listed(), ["Sabah", "Akşam", "Optik"]);
  await page.evaluate(async () => {
    const { notesState, persistSections } = await import("./app/state/notes.js");
    notesState.sections[0].items[0].title = "Erken sabah";
    await persistSections();
  });
  assert.deepEqual(await listed(), ["Erken sabah", "Akşam", "Optik"]);
  await page.evaluate(async () => {
    const { settings, saveSettings } = await import("./app/state/settings.js");
    settings.hiddenSections.s_ders = true;
    saveSettings();
  });
  assert.deepEqual(await listed(), ["Erken sabah", "Akşam"]);
  await page.evaluate(async () => {
    const { notesState, setSections } = await import("./app/state/notes.js");
    const copy = structuredClone(notesState.sections);
    copy[0].items.pop();
    setSections(copy);
  });
  assert.deepEqual(await listed(), ["Erken sabah"]);
});
