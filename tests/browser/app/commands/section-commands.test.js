// Sections from the sidebar in Chromium: the section dialog's rules, hiding the last visible
// section, drag reordering, and converting a grouped section to a flat one through the dialog.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openSignedIn, useServerAndBrowser } from "../../fixture.js";

let page;
const dialogs = [];

const env = useServerAndBrowser({
  async setUp() {
    ({ page } = await openSignedIn(env, "bolum@ornek.com"));
    page.removeAllListeners("dialog");
    page.on("dialog", (d) => {
      dialogs.push(d.message());
      d.dismiss();
    });
  },
});

/** The in-memory sections, reduced to what a test compares. */
const sections = () =>
  page.evaluate(async () => {
    const { notesState } = await import("./app/state/notes.js");
    return JSON.parse(JSON.stringify(notesState.sections));
  });

/** Replaces the notes with `list` and redraws, as a load from storage would. */
const seed = (list, hidden = {}) =>
  page.evaluate(
    async ([l, h]) => {
      const { notesState, persistSections } = await import("./app/state/notes.js");
      const { settings } = await import("./app/state/settings.js");
      const { openFirstSection } = await import("./app/views/navigation.js");
      notesState.sections = l;
      settings.hiddenSections = h;
      await persistSections();
      openFirstSection();
    },
    [list, hidden],
  );

/** Counts the facade's saves of each key from now on. */
const countSaves = () =>
  page.evaluate(() => {
    window.__saves = [];
    if (!window.__saveCounted) {
      const { save, saveNotes } = window.api;
      window.api.save = (key, value) => {
        window.__saves.push(key);
        return (window.__lastSave = save(key, value));
      };
      window.api.saveNotes = (list) => {
        window.__saves.push("sections");
        return (window.__lastSave = saveNotes(list));
      };
      window.__saveCounted = true;
    }
  });

const flat = (id, name, sortOrder, items = []) => ({
  id,
  name,
  structure: "flat",
  type: "list",
  icon: "📚",
  color: "#ff6126",
  sortOrder,
  hidden: false,
  items,
  createdAt: 1,
  updatedAt: 1,
});
const note = (id) => ({
  id,
  title: id,
  content: `<p>${id}</p>`,
  images: [],
  createdAt: 1,
  updatedAt: 1,
});

test("section dialog: 60-unit name, 4-unit custom icon, a picked emoji empties the custom field, blank name refused", async () => {
  await page.click("#btn-first-section");
  assert.equal(await page.textContent("#section-modal-title"), "Yeni Bölüm");
  assert.equal(await page.evaluate(() => document.activeElement.id), "section-modal-name");
  await page.click("#section-modal-save");
  assert.equal(await page.isVisible("#section-modal"), true, "a blank name keeps the dialog open");

  await page.keyboard.type("😀".repeat(35)); // 70 UTF-16 code units
  assert.equal((await page.inputValue("#section-modal-name")).length, 60);
  await page.fill("#section-modal-name", "");
  await page.keyboard.type("Çok uzun bir bölüm adı ".repeat(4));
  assert.equal((await page.inputValue("#section-modal-name")).length, 60);

  await page.click("#section-modal-emoji-custom");
  await page.keyboard.type("abcdef");
  assert.equal(await page.inputValue("#section-modal-emoji-custom"), "abcd");
  assert.equal(
    await page.locator("#section-modal-emoji .selected").count(),
    0,
    "a typed icon unmarks the emojis",
  );
  await page.click('#section-modal-emoji [data-value="⭐"]');
  assert.equal(await page.inputValue("#section-modal-emoji-custom"), "");
  await page.click('#section-modal-structure [data-value="grouped"]');
  await page.click('#section-modal-type [data-value="grid"]');
  await page.click('#section-modal-color [data-value="#b07cff"]');
  await page.click("#section-modal-save");
  assert.equal(await page.isVisible("#section-modal"), false);

  const [made] = await sections();
  assert.equal(made.name, "Çok uzun bir bölüm adı ".repeat(4).slice(0, 60).trim());
  assert.deepEqual(
    {
      structure: made.structure,
      type: made.type,
      icon: made.icon,
      color: made.color,
      sortOrder: made.sortOrder,
      groups: made.groups,
      hidden: made.hidden,
    },
    {
      structure: "grouped",
      type: "grid",
      icon: "⭐",
      color: "#b07cff",
      sortOrder: 0,
      groups: [],
      hidden: false,
    },
  );
  assert.equal(await page.isVisible("#section-view"), true, "the new section is opened");
  assert.equal(await page.textContent("#btn-new-item span"), "Yeni grup");
  assert.equal(await page.isVisible("#section-search-wrap"), false);
});

test("hiding the only visible section is refused with a message", async () => {
  dialogs.length = 0;
  await page.click("#nav-sections .nav-btn", { button: "right" });
  await page.click("#context-menu >> text=Gizle");
  await page.waitForFunction(
    () => document.querySelectorAll("#nav-sections .nav-btn").length === 1,
  );
  assert.deepEqual(dialogs, ["En az bir bölüm görünür kalmalı."]);
  const hidden = await page.evaluate(
    async () => (await import("./app/state/settings.js")).settings.hiddenSections,
  );
  assert.deepEqual(hidden, {});
});

test("dragging a section onto another renumbers the visible ones, then the hidden ones", async () => {
  await seed(
    ["A", "B", "H1", "C", "D", "H2", "E"].map((n, i) => flat(`s_${n}`, n, i)),
    { s_H1: true, s_H2: true },
  );
  const shown = () => page.$$eval("#nav-sections .nav-btn", (els) => els.map((e) => e.textContent));
  assert.deepEqual(await shown(), ["📚A", "📚B", "📚C", "📚D", "📚E"]);
  await countSaves();
  await page.dragAndDrop('[data-section-id="s_C"]', '[data-section-id="s_A"]');
  assert.deepEqual(await shown(), ["📚C", "📚A", "📚B", "📚D", "📚E"]);
  const order = Object.fromEntries((await sections()).map((s) => [s.name, s.sortOrder]));
  assert.deepEqual(order, { C: 0, A: 1, B: 2, D: 3, E: 4, H1: 5, H2: 6 });
  assert.deepEqual(await page.evaluate(() => window.__saves), ["sections"]);

  await page.dragAndDrop('[data-section-id="s_C"]', '[data-section-id="s_B"]');
  assert.deepEqual(
    await shown(),
    ["📚A", "📚B", "📚C", "📚D", "📚E"],
    "moved down, it lands after the target",
  );
});

test("editing a grouped section into a flat one writes once, with the groups' notes in stored group order", async () => {
  const grouped = {
    ...flat("s_G", "Gruplu", 0),
    structure: "grouped",
    items: undefined,
    groups: [
      {
        id: "g_B",
        name: "B",
        icon: "📁",
        sortOrder: 1,
        items: [note("i_b1"), note("i_b2")],
        createdAt: 1,
        updatedAt: 1,
      },
      {
        id: "g_A",
        name: "A",
        icon: "📁",
        sortOrder: 0,
        items: [note("i_a1")],
        createdAt: 1,
        updatedAt: 1,
      },
    ],
  };
  await seed([grouped]);
  assert.deepEqual(
    await page.$$eval("#items-container .group-card-title", (els) => els.map((e) => e.textContent)),
    ["A", "B"],
  );
  await countSaves();
  await page.click("#btn-section-more");
  await page.click("#btn-edit-section");
  assert.equal(await page.textContent("#section-modal-title"), "Bölümü Düzenle");
  await page.click('#section-modal-structure [data-value="flat"]');
  await page.click("#section-modal-save");
  await page.waitForFunction(() => window.__saves.length > 0);
  // A further write would start with this one or once it has ended.
  await page.evaluate(() => window.__lastSave);
  assert.deepEqual(await page.evaluate(() => window.__saves), ["sections"]);
  const [section] = await sections();
  assert.equal(section.structure, "flat");
  assert.equal("groups" in section, false);
  assert.deepEqual(
    section.items.map((i) => i.id),
    ["i_b1", "i_b2", "i_a1"],
  );
  assert.deepEqual(
    await page.$$eval("#items-container .note-row-title", (els) => els.map((e) => e.textContent)),
    ["i_b1", "i_b2", "i_a1"],
  );

  // And back through the context menu: the notes form the general group.
  await page.click('[data-section-id="s_G"]', { button: "right" });
  await page.click("#context-menu >> text=Alt Kategorili Yap");
  await page.waitForSelector("#items-container .group-card");
  const [again] = await sections();
  assert.equal(again.groups.length, 1);
  assert.equal(again.groups[0].name, "Genel");
  assert.deepEqual(
    again.groups[0].items.map((i) => i.id),
    ["i_b1", "i_b2", "i_a1"],
  );
});
