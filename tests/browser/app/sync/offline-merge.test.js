// Two devices of one account: while one is offline each edits a different note in the editor;
// once the offline one is back, both devices show both edits (the offline device's push merges
// instead of overwriting the other's).
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  newDevice,
  openApp,
  openSignedIn,
  signInWithDevGoogle,
  useServerAndBrowser,
} from "../../fixture.js";

const EMAIL = "cevrimdisi@ornek.com";
const POLL_MS = 400;
let laptop;
let phone;

const env = useServerAndBrowser({
  server: { args: ["--dev-oauth"] },
  async setUp() {
    ({ page: laptop } = await openSignedIn(env, EMAIL, { config: { pollIntervalMs: POLL_MS } }));
    phone = await openApp(
      await newDevice(env, { config: { pollIntervalMs: POLL_MS } }),
      env.server,
    );
    await signInWithDevGoogle(phone, EMAIL);
  },
});

const note = (id, title, text) => ({
  id,
  title,
  content: `<p>${text}</p>`,
  images: [],
  createdAt: 1,
  updatedAt: 1,
});

const previews = (page) =>
  page.$$eval("#items-container .note-row", (rows) =>
    rows.map((r) => [
      r.querySelector(".note-row-title").textContent,
      r.querySelector(".note-row-preview")?.textContent ?? "",
    ]),
  );

/** Opens a note in the editor, types at its end and waits until the autosave has run. */
async function typeInNote(page, title, text) {
  await page.click(`#items-container .note-row:has-text("${title}")`);
  await page.waitForSelector("#item-editor-view:not([hidden])");
  await page.click("#editor-content");
  await page.keyboard.press("End");
  await page.keyboard.type(text);
  await page.waitForFunction(
    () => document.getElementById("editor-save-status").textContent === "Kaydedildi",
  );
  await page.click("#btn-back-from-editor");
}

test("an edit made offline and another device's edit meanwhile both survive", async () => {
  await laptop.evaluate(
    async (items) => {
      const notes = await import("./app/state/notes.js");
      const views = await import("./app/views/navigation.js");
      notes.notesState.sections.push({
        id: "s_ortak",
        name: "Ortak",
        structure: "flat",
        type: "list",
        icon: "📚",
        sortOrder: 0,
        hidden: false,
        createdAt: 1,
        updatedAt: 1,
        items,
      });
      await notes.persistSections();
      views.openSection("s_ortak");
    },
    [note("i_x", "Not X", "ilk X"), note("i_y", "Not Y", "ilk Y")],
  );
  await phone.waitForSelector('#items-container .note-row:has-text("Not Y")', { timeout: 15000 });

  await phone.context().setOffline(true);
  await phone.waitForFunction(() => navigator.onLine === false);
  await typeInNote(phone, "Not Y", " telefonda çevrimdışı");
  assert.equal(await phone.evaluate(() => window.api.getPendingSyncCount()), 1);
  await typeInNote(laptop, "Not X", " dizüstünde");
  assert.equal(await laptop.evaluate(() => window.api.getPendingSyncCount()), 0);

  await phone.context().setOffline(false);
  const both = [
    ["Not X", "ilk X dizüstünde"],
    ["Not Y", "ilk Y telefonda çevrimdışı"],
  ];
  for (const page of [phone, laptop]) {
    await page.waitForFunction(
      (expected) =>
        JSON.stringify(
          [...document.querySelectorAll("#items-container .note-row")].map((r) => [
            r.querySelector(".note-row-title").textContent,
            r.querySelector(".note-row-preview")?.textContent ?? "",
          ]),
        ) === JSON.stringify(expected),
      both,
      { timeout: 20000 },
    );
    assert.deepEqual(await previews(page), both);
  }
  const log = await phone.evaluate(() => window.api.getConflicts().map((c) => c.direction));
  assert.ok(log.includes("merged"), "the merge is in the conflict log");
});
