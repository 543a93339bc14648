// Typing survives a reload that comes at once, inside the autosave pause: the page writes what it
// has not saved yet before it goes, and the next start puts it back.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openSignedIn, useServerAndBrowser, waitForStart } from "../../fixture.js";
import { flatSection, note } from "../notes-fixture.js";

let page;

const env = useServerAndBrowser({
  async setUp() {
    ({ page } = await openSignedIn(env, "reload@ornek.com"));
    await page.evaluate(
      async ([sections]) => {
        const { notesState, persistSections } = await import("./app/state/notes.js");
        const { openFirstSection } = await import("./app/views/navigation.js");
        notesState.sections = sections;
        await persistSections();
        openFirstSection();
      },
      [[flatSection("s_1", "Bir", [note("i_1", { content: "<p>başlangıç</p>" })])]],
    );
  },
});

const openNote = async (id) => {
  await page.click(`#items-container [data-id="${id}"]`);
  await page.waitForSelector("#item-editor-view:not([hidden])");
};
const storedContent = () =>
  page.evaluate(async () => {
    const { notesState } = await import("./app/state/notes.js");
    return notesState.sections[0].items.find((n) => n.id === "i_1").content;
  });

test("a word typed just before a reload is there after it, round after round", async () => {
  for (const [word, writeNeverArrives] of [
    ["birinci", false],
    ["ikinci", true],
    ["üçüncü", false],
    ["dördüncü", true],
  ]) {
    // The page's write can be cut off by the reload before the device store receives it; here
    // it never arrives at all.
    if (writeNeverArrives)
      await page.evaluate(() => {
        for (const name of ["saveNotes", "saveNotesLocal", "takeNotesUpdate"])
          window.api[name] = () => new Promise(() => {});
      });
    await openNote("i_1");
    await page.click("#editor-content");
    await page.keyboard.press("End");
    await page.keyboard.type(` ${word}`);
    await page.waitForTimeout(5);
    await page.reload();
    await waitForStart(page);
    assert.match(await storedContent(), new RegExp(word));
  }
  // Each word was put back once, and the last one reached the device too.
  const text = await storedContent();
  for (const word of ["birinci", "ikinci", "üçüncü", "dördüncü"])
    assert.equal(text.split(word).length, 2, text);
});
