// The trash in Chromium against a real server: "Geri Al" after deleting a note, a note whose
// section or group has gone coming back into the recovery section, a group coming back into its
// section that became flat, the trash window's purge, restore and emptying, and the badge.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openSignedIn, useServerAndBrowser, waitForStart } from "../../fixture.js";
import {
  flatSection,
  group,
  groupedSection,
  note,
  notesLayout,
  pageState,
  putNotes,
  storedValue,
  textsOf,
} from "../notes-fixture.js";

let page;
const env = useServerAndBrowser({
  async setUp() {
    ({ page } = await openSignedIn(env, "cop@ornek.com"));
  },
});

const DAY = 24 * 60 * 60 * 1000;

/** Deletes a note of the list on screen with its own × button. */
async function deleteRow(id) {
  const row = page.locator(`.note-row[data-id="${id}"]`);
  await row.hover();
  await row.locator(".note-delete").click();
  await row.waitFor({ state: "detached" });
}

/** The "Geri Al" of the toast whose text holds `text`. */
// A toast already answered stays a moment while it leaves: only the ones still on offer count.
const undoOf = (text) =>
  page.locator(".toast:not(.leaving)", { hasText: text }).locator(".toast-action");

const badge = () =>
  page.$eval("#trash-badge", (el) => (el.hidden ? "hidden" : el.textContent.trim()));

test("Geri Al after deleting a note puts it back in its place", async () => {
  await putNotes(page, [flatSection("s_a", "A", [note("a"), note("b"), note("c")])]);
  await deleteRow("b");
  assert.deepEqual(await textsOf(page, ".note-row-title"), ["a", "c"]);
  assert.equal(await badge(), "1");
  await undoOf('"b"').click();
  await page.waitForSelector('.note-row[data-id="b"]');
  assert.deepEqual(await textsOf(page, ".note-row-title"), ["a", "b", "c"]);
  await page.waitForFunction(() => document.getElementById("trash-badge").hidden);
  const stored = await storedValue(page, "trash");
  assert.deepEqual(stored.items, []);
});

test("Geri Al of a note whose section was deleted meanwhile brings it into the recovery section", async () => {
  await putNotes(page, [
    flatSection("s_a", "A", [note("a"), note("b")]),
    flatSection("s_b", "B", [note("x")], { sortOrder: 1 }),
  ]);
  await deleteRow("b");
  await page.evaluate(async () => {
    const { deleteSection } = await import("./app/commands/section-commands.js");
    const ask = window.api.confirm;
    window.api.confirm = async () => true;
    try {
      await deleteSection("s_a");
    } finally {
      window.api.confirm = ask;
    }
  });
  await undoOf('"b"').click();
  await page.waitForSelector("#nav-sections .nav-btn >> text=Geri Yüklenenler");
  // The entry has left the trash only once the notes holding the note were written.
  await page.waitForFunction(async () => {
    const { trashState } = await import("./app/trash/trash.js");
    return trashState.items.length === 1;
  });

  await page.reload();
  await waitForStart(page);
  const { sections, trash } = await pageState(page);
  assert.deepEqual(notesLayout(sections), { B: ["x"], "Geri Yüklenenler": ["b"] });
  const recovery = sections.find((s) => s.recovery === true);
  assert.deepEqual([recovery.icon, recovery.color, recovery.sortOrder], ["♻️", "#e8c34a", 2]);
  assert.deepEqual(
    trash.map((e) => [e.type, e.payload.id]),
    [["section", "s_a"]],
    "the deleted section waits in the trash without the restored note",
  );
  assert.equal(await badge(), "1");
});

test("the trash window purges old entries, restores a note whose group went and a group whose section became flat", async () => {
  const expired = {
    id: "tr_old",
    type: "item",
    deletedAt: Date.now() - 30 * DAY - 60000,
    payload: note("eski"),
    sectionId: "s_g",
    sectionName: "Kitaplar",
    sectionIcon: "✍️",
    groupId: null,
    groupName: "",
    index: 0,
  };
  await putNotes(
    page,
    [
      groupedSection("s_g", "Kitaplar", [
        group("g1", "Roman", [note("n1")]),
        group("g2", "Şiir", [note("n2"), note("n3")], 1),
      ]),
    ],
    [expired],
  );
  // The note n2 from its group, then the group itself; then the section is made flat.
  await page.click('.group-card[data-id="g2"]');
  await deleteRow("n2");
  await page.click("#btn-back-to-section");
  await page.hover('.group-card[data-id="g2"]');
  await page.click('.group-card[data-id="g2"] .note-delete');
  await page.click(".confirm-ok");
  await page.waitForSelector('.group-card[data-id="g2"]', { state: "detached" });
  await page.click('[data-section-id="s_g"]', { button: "right" });
  await page.click("#context-menu >> text=Düz Yap (grupları kaldır)");
  await page.waitForSelector('.note-row[data-id="n1"]');

  await page.click("#btn-open-trash");
  await page.waitForSelector("#trash-modal .trash-row");
  assert.deepEqual(await textsOf(page, "#trash-modal .trash-title"), ["Şiir", "n2"]);
  const meta = await textsOf(page, "#trash-modal .trash-meta");
  assert.match(meta[0], /^Grup · Kitaplar · .+ · 1 not$/);
  assert.match(meta[1], /^Not · Kitaplar › Şiir · [^·]+$/);
  assert.equal(await badge(), "2", "the expired entry went when the window opened");

  await page.click('.trash-row:has-text("n2") .trash-restore');
  await page.waitForSelector(".toast >> text=Geri yüklendi.");
  await page.click('.trash-row:has-text("Şiir") .trash-restore');
  await page.waitForSelector("#trash-modal >> text=Geri dönüşüm kutusu boş.");
  await page.waitForFunction(() => document.getElementById("trash-badge").hidden);

  const { sections, trash } = await pageState(page);
  assert.deepEqual(notesLayout(sections), {
    "Kitaplar › Genel": ["n1"],
    "Kitaplar › Şiir": ["n3"],
    "Geri Yüklenenler": ["n2"],
  });
  assert.deepEqual(trash, []);
  assert.deepEqual((await storedValue(page, "trash")).items, []);
  await page.click("#trash-close");
  assert.equal(await page.isVisible("#trash-modal"), false);
});

test("an entry stays in the trash while the notes holding its record cannot be written", async () => {
  await putNotes(page, [flatSection("s_a", "A", [note("a"), note("b")])]);
  await deleteRow("a");
  await page.evaluate(() => {
    window.__save = window.api.saveNotes;
    window.api.saveNotes = () => Promise.reject(new Error("disk dolu"));
  });
  await page.click("#btn-open-trash");
  await page.click('.trash-row:has-text("a") .trash-restore');
  await page.waitForSelector(".toast >> text=Geri yüklendi.");
  assert.equal(await page.locator("#trash-modal .trash-row").count(), 1);
  assert.equal(await page.isEnabled(".trash-restore"), true, "it can be pressed again");
  assert.equal((await storedValue(page, "trash")).items.length, 1);

  // Written at last, a second press finds the note back in place and only drops the entry.
  await page.evaluate(() => {
    window.api.saveNotes = window.__save;
  });
  await page.click(".trash-restore");
  await page.waitForSelector("#trash-modal >> text=Geri dönüşüm kutusu boş.");
  assert.deepEqual(notesLayout((await pageState(page)).sections), { A: ["a", "b"] });
  await page.click("#trash-close");
});

test("emptying the trash asks first, then removes every entry and every undo on screen", async () => {
  await putNotes(page, [flatSection("s_a", "A", [note("a"), note("b"), note("c")])]);
  await deleteRow("a");
  await deleteRow("b");
  await page.click("#btn-open-trash");
  await page.waitForSelector("#trash-modal .trash-row");

  await page.click("#trash-empty");
  assert.equal(await page.textContent(".confirm-title"), "Geri dönüşüm kutusunu boşalt");
  assert.equal(await page.textContent(".confirm-message"), "2 öğe kalıcı olarak silinsin mi?");
  assert.equal(await page.textContent(".confirm-subject"), "2 öğe · kalıcı silme");
  await page.click(".confirm-cancel");
  assert.equal(await page.locator("#trash-modal .trash-row").count(), 2, "Vazgeç keeps all");

  await page.click("#trash-empty");
  await page.click(".confirm-ok");
  await page.waitForSelector("#trash-modal", { state: "hidden" });
  await page.waitForFunction(() => document.querySelectorAll(".toast").length === 1);
  assert.deepEqual(await textsOf(page, ".toast-title"), ["Geri dönüşüm kutusu boşaltıldı"]);
  assert.equal(await page.textContent(".toast-detail"), "2 öğe kalıcı olarak silindi.");
  assert.equal(await badge(), "hidden");

  await page.reload();
  await waitForStart(page);
  assert.deepEqual((await pageState(page)).trash, []);
  assert.deepEqual(await textsOf(page, ".note-row-title"), ["c"]);
  await page.click("#btn-open-trash");
  await page.waitForSelector("#trash-modal >> text=Sildiğin notlar 30 gün boyunca burada görünür.");
  await page.keyboard.press("Escape");
  await page.waitForSelector("#trash-modal", { state: "hidden" });
});
