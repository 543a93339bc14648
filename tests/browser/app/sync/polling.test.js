// Two devices of one account: a change made on one appears on the other after a poll, but not
// while the other has a note open in the editor.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openSignedIn, useServerAndBrowser } from "../../fixture.js";

const EMAIL = "ortak@ornek.com";
const POLL_MS = 300;
let first;
let second;

const env = useServerAndBrowser({
  async setUp() {
    ({ page: first } = await openSignedIn(env, EMAIL, { config: { pollIntervalMs: POLL_MS } }));
    ({ page: second } = await openSignedIn(env, EMAIL, { config: { pollIntervalMs: POLL_MS } }));
  },
});

/** Changes the notes on `page` through the model, written like any edit. */
const change = (page, edit) =>
  page.evaluate(async (body) => {
    const notes = await import("./app/state/notes.js");
    const views = await import("./app/views/navigation.js");
    new Function("notesState", body)(notes.notesState);
    await notes.persistSections();
    views.redrawAll();
  }, edit);

const titles = (page) =>
  page.$$eval("#items-container .note-row-title", (els) => els.map((e) => e.textContent));

test("a section and a note made on one device appear on the other after a poll", async () => {
  await change(
    first,
    `notesState.sections.push({ id: "s_ortak", name: "Ortak", structure: "flat", type: "list", icon: "📚",
      color: "#4f9dff", sortOrder: 0, hidden: false, createdAt: 1, updatedAt: 1,
      items: [{ id: "i_n1", title: "Birinci not", content: "<p>metin</p>", images: [], createdAt: 1, updatedAt: 1 }] });`,
  );
  await second.waitForSelector('[data-section-id="s_ortak"]', { timeout: 10000 });
  await second.click('[data-section-id="s_ortak"]');
  assert.deepEqual(await titles(second), ["Birinci not"]);
  assert.equal(await first.textContent("#sidebar-sync-text"), "Senkronize");
  assert.equal(await first.getAttribute("#sidebar-sync-icon", "class"), "sync-icon sync-ok");
});

test("while the editor is open nothing is replaced; once it closes, the next poll brings the change", async () => {
  await second.click('#items-container [data-id="i_n1"]');
  await second.waitForSelector("#item-editor-view:not([hidden])");
  await change(
    first,
    `notesState.sections[0].items.push({ id: "i_n2", title: "İkinci not", content: "", images: [], createdAt: 2, updatedAt: 2 });`,
  );
  // Two poll periods on the page's own clock: its poll timer has fired by then, and any read a
  // poll started has ended before the list is looked at.
  const seen = await second.evaluate(async (ms) => {
    const { api } = window;
    const calls = [];
    const watched = ["refreshNotes", "takeNotesUpdate"];
    const originals = watched.map((name) => api[name]);
    watched.forEach((name, i) => {
      api[name] = (...args) => {
        calls.push(originals[i](...args));
        return calls.at(-1);
      };
    });
    await new Promise((r) => setTimeout(r, ms));
    watched.forEach((name, i) => (api[name] = originals[i]));
    await Promise.allSettled(calls);
    const { notesState } = await import("./app/state/notes.js");
    return notesState.sections[0].items.map((i) => i.id);
  }, POLL_MS * 2);
  assert.deepEqual(seen, ["i_n1"], "the open editor keeps the list as it was");
  await second.click("#btn-back-from-editor");
  await second.waitForFunction(
    () => document.querySelectorAll("#items-container .note-row").length === 2,
    null,
    { timeout: 10000 },
  );
  assert.deepEqual(await titles(second), ["Birinci not", "İkinci not"]);
});
