// The version history in its own database: when a save, a merge, a restore or a deletion records a
// version; pruning by age and by size; images kept once; purging and dropping an account; and the
// notes engine telling it what its changes replaced.
import { test } from "node:test";
import assert from "node:assert/strict";
import { IDBFactory, IDBKeyRange } from "fake-indexeddb";
import { createHistoryDb } from "../../../../ui/cloud/history/history-db.js";
import { createHistory } from "../../../../ui/cloud/history/history.js";
import { FOLD_MS, KEEP_MS } from "../../../../ui/cloud/history/history-rules.js";
import { offlineEngine } from "./offline-engine.js";

const NS = "u/A/";
const MINUTE = 60 * 1000;

const note = (id, content, title = id) => ({ id, title, content, images: [], createdAt: 1 });
const notebook = (...notes) => ({
  sections: [{ id: "s1", name: "Ders", structure: "flat", items: notes }],
});

function setUp({ maxBytes, live = new Set() } = {}) {
  const factory = new IDBFactory();
  const clock = { ms: 1_000_000_000_000 };
  const db = createHistoryDb(() => factory, IDBKeyRange);
  const history = createHistory({
    db,
    now: () => clock.ms,
    liveIds: async () => live,
    ...(maxBytes ? { maxBytes } : {}),
  });
  return { history, clock, factory, db };
}

const contents = async (history, id, ns = NS) =>
  Promise.all(
    (await history.list(ns, id)).map(async (v) => (await history.version(ns, v.id)).content),
  );

test("saves within ten minutes of the newest version fold into it; after that a save records the text it replaces", async () => {
  const { history, clock } = setUp();
  let before = notebook(note("n1", "<p>bir</p>"));
  const save = async (content, minutes) => {
    clock.ms += minutes * MINUTE;
    const after = notebook(note("n1", content));
    await history.recordVersions(NS, before, after, "save");
    before = after;
  };
  await save("<p>bir iki</p>", 0); // no version yet: "bir" is recorded
  await save("<p>bir iki üç</p>", 1);
  await save("<p>bir iki üç dört</p>", FOLD_MS / MINUTE - 2);
  assert.deepEqual(await contents(history, "n1"), ["<p>bir</p>"]);
  await save("<p>beş</p>", 2); // ten minutes after the version: what it replaces is kept
  assert.deepEqual(await contents(history, "n1"), ["<p>bir iki üç dört</p>", "<p>bir</p>"]);
  const [newest] = await history.list(NS, "n1");
  assert.deepEqual([newest.reason, newest.words, newest.added, newest.removed], ["save", 4, 3, 0]);
});

test("the always-cases record at once: another device's text, a restore, the trash, a note as it is now", async () => {
  const cases = [
    ["merge", notebook(note("n1", "<p>öteki cihaz</p>")), "merge"],
    ["restore", notebook(note("n1", "<p>yedekten</p>")), "restore"],
    ["save", notebook(), "trash"],
  ];
  for (const [reason, after, recorded] of cases) {
    const { history, clock } = setUp();
    const before = notebook(note("n1", "<p>benim metnim</p>"));
    await history.recordNote(NS, note("n1", "<p>eski</p>"), "restore");
    clock.ms += MINUTE;
    await history.recordVersions(NS, before, after, reason);
    const versions = await history.list(NS, "n1");
    assert.deepEqual(
      versions.map((v) => v.reason),
      [recorded, "restore"],
      reason,
    );
    assert.equal((await history.version(NS, versions[0].id)).content, "<p>benim metnim</p>");
  }
});

test("a text its newest version already holds, a blank note and a new note record nothing", async () => {
  const { history, clock } = setUp();
  await history.recordNote(NS, note("n1", "<p>aynı</p>"), "restore");
  clock.ms += MINUTE;
  assert.equal(await history.recordNote(NS, note("n1", "<p>aynı</p>"), "restore"), null);
  await history.recordVersions(
    NS,
    notebook(note("n1", "<p>aynı</p>"), note("n2", "<p><br></p>")),
    notebook(note("n1", "<p>başka</p>"), note("n2", "<p>ilk</p>"), note("n3", "<p>yeni</p>")),
    "merge",
  );
  assert.equal((await history.list(NS, "n1")).length, 1);
  assert.equal((await history.list(NS, "n2")).length, 0);
  assert.equal((await history.list(NS, "n3")).length, 0);
});

test("pruning by age removes versions older than a year, but never a living note's newest", async () => {
  const live = new Set(["n1", "n2"]);
  const { history, clock, db } = setUp({ live });
  await history.recordNote(NS, note("n1", "<p>çok eski</p>"), "restore");
  await history.recordNote(NS, note("n1", "<p>eski</p>"), "restore");
  await history.recordNote(NS, note("gone", "<p>silinmiş</p>"), "trash");
  clock.ms += KEEP_MS + MINUTE;
  // The next worker's first recording prunes by age.
  const next = createHistory({ db, now: () => clock.ms, liveIds: async () => live });
  await next.recordNote(NS, note("n2", "<p>bugün</p>"), "restore");
  assert.deepEqual(await contents(next, "n1"), ["<p>eski</p>"]);
  assert.deepEqual(await contents(next, "gone"), []);
  assert.deepEqual(await contents(next, "n2"), ["<p>bugün</p>"]);
});

test("pruning by size lets the oldest versions go until the account fits", async () => {
  const big = (n) => `<p>${String(n).repeat(4000)}</p>`;
  const { history, clock } = setUp({ maxBytes: 13_000, live: new Set(["n1"]) });
  for (let i = 1; i <= 5; i += 1) {
    await history.recordNote(NS, note("n1", big(i)), "restore");
    clock.ms += MINUTE;
  }
  assert.deepEqual(await contents(history, "n1"), [big(5), big(4), big(3)]);
  assert.ok((await history.bytesOf(NS)) <= 13_000);
  // Alone over the limit, a living note's newest version stays.
  const { history: small } = setUp({ maxBytes: 1000, live: new Set(["n1"]) });
  await small.recordNote(NS, note("n1", big(1)), "restore");
  await small.recordNote(NS, note("n1", big(2)), "restore");
  assert.deepEqual(await contents(small, "n1"), [big(2)]);
});

test("an image in a hundred versions is kept once, and goes with the last version holding it", async () => {
  const photo = `data:image/png;base64,${"QUJD".repeat(50_000)}`;
  const { history, clock } = setUp();
  for (let i = 0; i < 100; i += 1) {
    await history.recordNote(
      NS,
      note("n1", `<p>${i}</p><img src="${photo}"><p>son</p>`),
      "restore",
    );
    clock.ms += MINUTE;
  }
  const bytes = await history.bytesOf(NS);
  assert.ok(bytes > photo.length && bytes < 2 * photo.length, `${bytes} bytes`);
  const [newest] = await history.list(NS, "n1");
  assert.equal(
    (await history.version(NS, newest.id)).content,
    `<p>99</p><img src="${photo}"><p>son</p>`,
  );
  await history.purge(NS, ["n1"]);
  assert.equal(await history.bytesOf(NS), 0);
});

test("purging removes a note's history and no other's; dropping an account removes only its own", async () => {
  const { history } = setUp();
  await history.recordNote(NS, note("n1", "<p>bir</p>"), "trash");
  await history.recordNote(NS, note("n2", "<p>iki</p>"), "trash");
  await history.recordNote("u/B/", note("n1", "<p>B'nin</p>"), "restore");
  await history.purge(NS, ["n1"]);
  assert.deepEqual(await contents(history, "n1"), []);
  assert.deepEqual(await contents(history, "n2"), ["<p>iki</p>"]);
  assert.deepEqual(await contents(history, "n1", "u/B/"), ["<p>B'nin</p>"]);
  await history.dropAccount(NS);
  assert.deepEqual(await contents(history, "n2"), []);
  assert.equal(await history.bytesOf(NS), 0);
  assert.deepEqual(await contents(history, "n1", "u/B/"), ["<p>B'nin</p>"]);
});

test("the notes engine records what its saves replace and answers the page's history requests", async () => {
  const { ask, store } = offlineEngine(NS);
  await ask("open", { hidden: {} });
  await store(notebook(note("n1", "<p>ilk metin</p>"), note("n2", "<p>silinecek</p>")));
  await store(notebook(note("n1", "<p>ikinci metin</p>")));
  await ask("historyRecord", { noteId: "n1", reason: "close" });
  const list = async (id) => (await ask("historyList", { noteId: id })).versions;
  assert.deepEqual(
    (await list("n1")).map((v) => v.reason),
    ["close", "save"],
  );
  assert.deepEqual(
    (await list("n2")).map((v) => v.reason),
    ["trash"],
  );
  const [closed] = await list("n1");
  const { version } = await ask("historyVersion", { versionId: closed.id });
  assert.equal(version.content, "<p>ikinci metin</p>");
  // A note the account still holds keeps its history when asked to purge it.
  assert.deepEqual(await ask("historyPurge", { ids: ["n1", "n2"] }), { purged: 1 });
  assert.equal((await list("n1")).length, 2);
  assert.equal((await list("n2")).length, 0);
  await ask("forget", {});
  assert.equal((await list("n1")).length, 0);
});
