// Selection mode in Chromium against a real server: clicks, Shift ranges and Ctrl+A, moving three
// notes to another section (kept after a reload), deleting several notes with one undo, and the
// Markdown export of the picked notes.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openSignedIn, useServerAndBrowser, waitForStart } from "../../fixture.js";
import { flatSection, note, notesLayout, pageState, putNotes, textsOf } from "../notes-fixture.js";

let page;
const dialogs = [];
const env = useServerAndBrowser({
  async setUp() {
    ({ page } = await openSignedIn(env, "secim@ornek.com"));
    page.removeAllListeners("dialog");
    page.on("dialog", (d) => {
      dialogs.push(d.message());
      d.dismiss();
    });
  },
});

const SEVEN = ["n0", "n1", "n2", "n3", "n4", "n5", "n6"];

function putSevenAndOther() {
  return putNotes(page, [
    flatSection(
      "s_a",
      "A",
      SEVEN.map((id) => note(id)),
    ),
    flatSection("s_b", "B", [note("b0")], { sortOrder: 1, icon: "✍️" }),
  ]);
}

async function enterSelection() {
  await page.click("#btn-section-more");
  await page.click("#btn-select-items");
  await page.waitForSelector("#bulk-bar:not([hidden])");
}

const selectedRows = () =>
  page.$$eval("#items-container .note-row.selected", (rows) => rows.map((r) => r.dataset.id));
const count = () => page.textContent("#bulk-count");

test("clicks, a Shift range and Ctrl+A select; three notes moved to another section stay there after a reload", async () => {
  await putSevenAndOther();
  await enterSelection();
  assert.equal(await count(), "Not seç");
  assert.equal(await page.textContent("#btn-select-items span"), "Bitti");
  assert.equal(await page.evaluate(() => document.body.classList.contains("bulk-active")), true);
  for (const id of ["bulk-move", "bulk-export", "bulk-delete"])
    assert.equal(await page.isDisabled(`#${id}`), true, id);
  assert.equal(await page.locator("#items-container .note-row .item-check").count(), 7);

  await page.click('.note-row[data-id="n1"]');
  await page.click('.note-row[data-id="n3"]', { modifiers: ["Shift"] });
  assert.deepEqual(await selectedRows(), ["n1", "n2", "n3"]);
  assert.equal(await count(), "3 not seçildi");
  assert.equal(await page.isVisible("#item-editor-view"), false, "a click selects, not opens");

  await page.click("#bulk-move");
  assert.equal(await page.textContent("#move-summary"), "3 not taşınacak.");
  assert.deepEqual(await textsOf(page, "#move-target option"), ["📚 A", "✍️ B"]);
  assert.equal(await page.inputValue("#move-target"), "1", "the list on screen is not preselected");
  await page.click("#move-confirm");
  await page.waitForSelector(".toast >> text=3 not taşındı");
  assert.equal(await page.isVisible("#bulk-bar"), false, "the mode ends after a move");
  assert.deepEqual(await textsOf(page, ".note-row-title"), ["n0", "n4", "n5", "n6"]);

  await page.reload();
  await waitForStart(page);
  const { sections } = await pageState(page);
  assert.deepEqual(notesLayout(sections), {
    A: ["n0", "n4", "n5", "n6"],
    B: ["b0", "n3", "n2", "n1"],
  });
  const moved = sections[1].items.find((i) => i.id === "n2");
  assert.ok(moved.updatedAt > 1, "a moved note gets a new update time");

  await enterSelection();
  await page.keyboard.press("Control+a");
  assert.equal(await count(), "4 not seçildi");
  await page.keyboard.press("Escape");
  assert.equal(await page.isVisible("#bulk-bar"), false);
  assert.equal(await page.textContent("#btn-select-items span"), "Seç");
});

test("with a search on, Tümünü seç takes only the rows shown; opening another section ends the mode", async () => {
  await putNotes(page, [
    flatSection("s_a", "A", [note("elma"), note("armut"), note("elmas")]),
    flatSection("s_b", "B", [], { sortOrder: 1 }),
  ]);
  await page.fill("#search-items", "elma");
  await enterSelection();
  await page.click("#bulk-select-all");
  assert.deepEqual(await selectedRows(), ["elma", "elmas"]);
  await page.click('[data-section-id="s_b"]');
  assert.equal(await page.isVisible("#bulk-bar"), false);
  assert.equal(await page.evaluate(() => document.body.classList.contains("bulk-active")), false);
});

test("Sil moves the picked notes to the trash at once and one Geri Al restores the old order", async () => {
  await putSevenAndOther();
  await enterSelection();
  for (const id of ["n1", "n3", "n5"]) await page.click(`.note-row[data-id="${id}"]`);
  await page.click("#bulk-delete");
  const toast = page.locator(".toast", { hasText: "3 not geri dönüşüme taşındı" });
  await toast.waitFor();
  assert.deepEqual(await textsOf(page, ".note-row-title"), ["n0", "n2", "n4", "n6"]);
  assert.equal(await page.textContent("#trash-badge"), "3");
  const trash = (await pageState(page)).trash;
  assert.deepEqual(
    trash.map((e) => [e.payload.id, e.index, e.sectionId]),
    [
      ["n1", 1, "s_a"],
      ["n3", 3, "s_a"],
      ["n5", 5, "s_a"],
    ],
  );
  await toast.locator(".toast-action").click();
  await page.waitForSelector(".toast >> text=3 not geri yüklendi");
  assert.deepEqual(await textsOf(page, ".note-row-title"), SEVEN);
  assert.deepEqual((await pageState(page)).trash, []);
});

test("Dışa aktar saves the picked notes as one Markdown file; a failure is shown", async () => {
  await putNotes(page, [
    flatSection("s_a", "A", [
      note("a", { title: "Birinci", content: "<p>bir</p>" }),
      note("b", { title: "", content: "<p>iki</p>" }),
    ]),
  ]);
  await page.evaluate(() => {
    window.__exports = [];
    window.api.exportTxt = async (...args) => {
      window.__exports.push(args);
      return window.__exportResult;
    };
    window.__exportResult = { ok: true, filePath: "secilen-notlar.md" };
  });
  await enterSelection();
  await page.click("#bulk-select-all");
  await page.click("#bulk-export");
  await page.waitForFunction(() => window.__exports.length === 1);
  const [[title, text, extension]] = await page.evaluate(() => window.__exports);
  assert.deepEqual([title, extension], ["secilen-notlar", "md"]);
  assert.match(text, /^# Birinci\n\n.*bir.*\n\n---\n\n# Başlıksız\n\n.*iki/s);
  assert.equal(await page.isVisible("#bulk-bar"), true, "the mode stays on");

  dialogs.length = 0;
  await page.evaluate(() => {
    window.__exportResult = { ok: false, error: "Disk dolu" };
  });
  const shown = page.waitForEvent("dialog");
  await page.click("#bulk-export");
  await shown;
  assert.deepEqual(dialogs, ["Dışa aktarılamadı: Disk dolu"]);
  await page.click("#bulk-cancel");
});
