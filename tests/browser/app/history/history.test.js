// The version history in Chromium against a real server: typing in a note, closing it, typing
// again and closing it leaves two versions in the window; restoring the first puts its text back
// in the note and in the backend row, and the text it replaced is a version itself.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openSignedIn, useServerAndBrowser } from "../../fixture.js";
import { flatSection, note, notesLayout, pageState, putNotes } from "../notes-fixture.js";

let page;
const env = useServerAndBrowser({
  async setUp() {
    ({ page } = await openSignedIn(env, "surum@ornek.com"));
  },
});

const openNote = async (id) => {
  await page.click(`#items-container [data-id="${id}"]`);
  await page.waitForSelector("#item-editor-view:not([hidden])");
};

async function typeAndClose(text) {
  await page.keyboard.press("Control+End");
  await page.keyboard.type(text);
  await page.waitForSelector("#editor-save-status:text-is('Kaydedildi')");
  await page.click("#btn-back-from-editor");
  await page.waitForSelector("#item-editor-view", { state: "hidden" });
}

/** The plain texts of a note's versions, newest first, as the device holds them. */
const versionTexts = (id) =>
  page.evaluate(async (noteId) => {
    const versions = await window.api.noteHistory(noteId);
    const texts = [];
    for (const v of versions) {
      const whole = await window.api.noteVersion(v.id);
      const div = document.createElement("div");
      div.innerHTML = whole.content;
      texts.push(div.textContent);
    }
    return texts;
  }, id);

async function waitForVersions(id, count) {
  for (let i = 0; i < 100; i += 1) {
    const texts = await versionTexts(id);
    if (texts.length >= count) return texts;
    await page.waitForTimeout(100);
  }
  return versionTexts(id);
}

/** The note's content in the backend's `sections` row. */
const rowContent = (id) =>
  page.evaluate(async (noteId) => {
    const { data, error } = await window.supa
      .from("kv_store")
      .select("value")
      .eq("key", "sections");
    if (error) throw new Error(error.message);
    const raw = data[0]?.value;
    const value = typeof raw === "string" ? JSON.parse(raw) : raw;
    return value?.sections?.flatMap((s) => s.items ?? []).find((n) => n.id === noteId)?.content;
  }, id);

test("two editing sessions are two versions; restoring the first brings its text back everywhere", async () => {
  await putNotes(page, [flatSection("s_h", "Günlük", [note("h1", { content: "" })])]);
  await openNote("h1");
  await typeAndClose("birinci oturum");
  await openNote("h1");
  await typeAndClose(" ve ikinci oturum");
  assert.deepEqual(await waitForVersions("h1", 2), [
    "birinci oturum ve ikinci oturum",
    "birinci oturum",
  ]);

  await openNote("h1");
  await page.click("#btn-editor-more");
  await page.click("#btn-note-history");
  await page.waitForSelector("#history-modal:not([hidden]) #history-list .history-row");
  const rows = page.locator("#history-list [data-version-id]");
  assert.equal(await rows.count(), 2);
  assert.match(await rows.nth(0).textContent(), /5 kelime · \+3 \/ −0 kelime/);
  await rows.nth(1).click();
  await page.waitForSelector("#history-restore:not([disabled])");
  assert.deepEqual(
    await page.$$eval("#history-preview .history-added", (els) => els.map((e) => e.textContent)),
    ["ve ikinci oturum"],
  );
  await page.screenshot({ path: "build/history-window.png" });
  await page.click("#history-restore");
  await page.waitForSelector("#history-modal", { state: "hidden" });

  assert.equal(await page.textContent("#editor-content"), "birinci oturum");
  const texts = await waitForVersions("h1", 2);
  assert.equal(texts[texts.length - 1], "birinci oturum");
  assert.ok(texts.includes("birinci oturum ve ikinci oturum"), texts.join(" | "));
  for (let i = 0; i < 100 && (await rowContent("h1")) !== "birinci oturum"; i += 1)
    await page.waitForTimeout(100);
  assert.equal(await rowContent("h1"), "birinci oturum");
});

test("Escape closes the history window and leaves the editor open", async () => {
  await page.click("#btn-editor-more");
  await page.click("#btn-note-history");
  await page.waitForSelector("#history-modal:not([hidden])");
  await page.keyboard.press("Escape");
  await page.waitForSelector("#history-modal", { state: "hidden" });
  assert.equal(await page.isVisible("#item-editor-view"), true);
});

test("a deleted section's trash entry offers the history of each of its notes", async () => {
  await page.keyboard.press("Escape");
  await putNotes(page, [
    flatSection("s_t", "Taslaklar", [
      note("t1", { title: "Birinci", content: "<p>ilk notun metni</p>" }),
      note("t2", { title: "İkinci", content: "<p>ikinci notun metni</p>" }),
    ]),
  ]);
  await page.evaluate(async () => {
    const { deleteSection } = await import("./app/commands/section-commands.js");
    const ask = window.api.confirm;
    window.api.confirm = async () => true;
    try {
      await deleteSection("s_t");
    } finally {
      window.api.confirm = ask;
    }
  });
  assert.deepEqual(await waitForVersions("t2", 1), ["ikinci notun metni"]);

  await page.click("#btn-open-trash");
  await page.click('.trash-row:has-text("Taslaklar") .trash-history');
  await page.waitForSelector("#history-modal:not([hidden]) #history-list .history-row");
  assert.deepEqual(
    await page.$$eval("#history-note option", (os) => os.map((o) => o.textContent)),
    ["Birinci", "İkinci"],
  );
  await page.selectOption("#history-note", "t2");
  await page.waitForSelector("#history-preview .history-text >> text=ikinci notun metni");
  await page.click("#history-restore");
  await page.waitForSelector("#history-modal", { state: "hidden" });
  // The version's restore brought its section back with both notes.
  const { sections } = await pageState(page);
  assert.deepEqual(notesLayout(sections), { Taslaklar: ["t1", "t2"] });
  assert.equal(await page.isVisible("#history-note"), false);
});
