// The device copy of the notes in records: what a save writes, reading it back (the first section
// before the rest), and the one-time move from the single record, including an interrupted one.
import { test } from "node:test";
import assert from "node:assert/strict";
import { IDBFactory, IDBKeyRange } from "fake-indexeddb";
import { createDeviceStore } from "../../../ui/cloud/store/device-store.js";
import { createNotesEngine } from "../../../ui/cloud/sync/notes-engine.js";

const NS = "u/A/";
const image = (n) => `data:image/png;base64,${String(n).repeat(3000)}`;
const note = (id, content, extra = {}) => ({
  id,
  title: id,
  content,
  images: [],
  createdAt: 1,
  updatedAt: 1,
  ...extra,
});
/** Three sections; with `odd`, the third holds what the system never writes but a stored value may. */
const notebook = ({ odd = false } = {}) => ({
  sections: [
    {
      id: "s1",
      name: "Ders",
      structure: "flat",
      sortOrder: 1,
      items: [note("n1", `<p>a</p><img src="${image(1)}"><p>b</p>`), note("n2", "<p>c</p>")],
    },
    {
      id: "s2",
      name: "Kitap",
      structure: "grouped",
      sortOrder: 0,
      groups: [{ id: "g1", name: "Genel", items: [note("n3", `<img src="${image(2)}">`)] }],
    },
    {
      id: "s3",
      name: "Tuhaf",
      structure: "flat",
      sortOrder: 2,
      items: odd ? [null, note("n1", "aynı id")] : [note("n4", "d")],
    },
  ],
});

/** A device: its value store, with every write recorded, and engines (page loads) on it. */
function device({ failWrite } = {}) {
  const store = createDeviceStore(() => factory, IDBKeyRange);
  const factory = new IDBFactory();
  const writes = [];
  const recording = {
    ...store,
    async rawWrite(puts, deletes = []) {
      if (failWrite?.(puts, deletes)) throw new Error("QuotaExceededError");
      writes.push({
        puts: puts.map(([k]) => k.slice(NS.length)).sort(),
        deletes: deletes.map((k) => k.slice(NS.length)).sort(),
      });
      return store.rawWrite(puts, deletes);
    },
  };
  const open = () =>
    createNotesEngine({
      device: recording,
      fetch: () => Promise.reject(new TypeError("offline")),
      newId: (p) => `${p}_new`,
    });
  return { store, writes, open };
}

const value = (engine, key = "sections") =>
  engine.handle("value", { ns: NS, key }).then((r) => r.value);
const save = (engine, whole, key = "sections") =>
  engine.handle("store", { ns: NS, key, change: { whole: structuredClone(whole) } });

test("the notes read back exactly, from records written once", async () => {
  const d = device();
  await save(d.open(), notebook({ odd: true }));
  assert.deepEqual(
    d.writes.at(-1).puts.filter((k) => k !== "notes" && !k.startsWith("notes/")),
    [],
  );
  assert.deepEqual(
    await value(d.open()),
    notebook({ odd: true }),
    "a note without a record of its own and a repeated id included",
  );
  assert.equal(await d.store.rawLocalGet(`${NS}sections`), null, "no single record");
});

test("a save writes only what changed", async () => {
  const cases = [
    {
      name: "typing in a note with an image: its text record only",
      change: (v) => (v.sections[0].items[0].content = `<p>a!</p><img src="${image(1)}"><p>b</p>`),
      puts: ["notes/n/n1"],
      deletes: [],
    },
    {
      name: "a new image in a note: that image and the note",
      change: (v) => (v.sections[0].items[1].content += `<img src="${image(3)}">`),
      puts: ["notes/i/n2/0", "notes/n/n2"],
      deletes: [],
    },
    {
      name: "a note moved to another section: the two section records",
      change: (v) => v.sections[1].groups[0].items.push(v.sections[0].items.pop()),
      puts: ["notes/s/s1", "notes/s/s2"],
      deletes: [],
    },
    {
      name: "a note deleted: its records go, its section changes",
      change: (v) => v.sections[0].items.shift(),
      puts: ["notes/s/s1"],
      deletes: ["notes/i/n1/0", "notes/n/n1"],
    },
    {
      name: "a section renamed: its record only",
      change: (v) => (v.sections[1].name = "Roman"),
      puts: ["notes/s/s2"],
      deletes: [],
    },
    {
      name: "sections reordered: the index only",
      change: (v) => v.sections.reverse(),
      puts: ["notes"],
      deletes: [],
    },
  ];
  for (const c of cases) {
    const d = device();
    const engine = d.open();
    await save(engine, notebook());
    const changed = notebook();
    c.change(changed);
    // The page hands over the notes it changed as new objects, the others as they were.
    await save(engine, changed);
    assert.deepEqual(d.writes.at(-1), { puts: c.puts, deletes: c.deletes }, c.name);
    assert.deepEqual(await value(d.open()), changed, c.name);
  }
});

test("at start the first visible section comes with its notes, the others follow", async () => {
  const d = device();
  await save(d.open(), notebook());
  const engine = d.open();
  const opened = await engine.handle("open", { ns: NS, hidden: {} });
  assert.equal(opened.first, 1, "s2 has the lowest sortOrder");
  assert.deepEqual(opened.sections[1], notebook().sections[1]);
  assert.deepEqual(opened.sections[0].items, [], "the others' notes are still to come");
  const parts = [];
  await engine.handle("fill", { ns: NS, first: opened.first }, (p) => parts.push(p));
  assert.deepEqual(
    parts.map((p) => [p.index, p.section]),
    [
      [0, notebook().sections[0]],
      [2, notebook().sections[2]],
    ],
  );
  const hidden = await d.open().handle("open", { ns: NS, hidden: { s2: true } });
  assert.equal(hidden.first, 0, "a hidden section is not the first");
});

test("the single record of earlier versions moves into records once, and survives an interruption", async () => {
  const cases = [
    { name: "uninterrupted", fail: () => false, writesBefore: 2 },
    {
      name: "interrupted while writing the records",
      fail: (puts) => puts.length > 0,
      writesBefore: 0,
    },
    {
      name: "interrupted before the single record was dropped",
      fail: (puts, deletes) => puts.length === 0 && deletes.length > 0,
      writesBefore: 1,
    },
  ];
  for (const c of cases) {
    let failing = true;
    const d = device({ failWrite: (puts, deletes) => failing && c.fail(puts, deletes) });
    await d.store.rawLocalSet(`${NS}sections`, notebook());
    const first = d.open();
    assert.deepEqual(await value(first), notebook(), `${c.name}: the page gets its notes`);
    failing = false;
    assert.equal(d.writes.length, c.writesBefore, c.name);
    // The next page load finishes the move.
    assert.deepEqual(await value(d.open()), notebook(), c.name);
    assert.equal(
      await d.store.rawLocalGet(`${NS}sections`),
      null,
      `${c.name}: single record dropped`,
    );
    assert.deepEqual(await value(d.open()), notebook(), `${c.name}: records hold everything`);
  }
});

test("the trash is kept whole beside the notes", async () => {
  const d = device();
  const trash = { items: [{ id: "tr_1", type: "item", deletedAt: 5, payload: note("n9", "x") }] };
  await save(d.open(), trash, "trash");
  assert.deepEqual(await value(d.open(), "trash"), trash);
  assert.deepEqual(d.writes.at(-1).puts, ["trash"]);
});

test("a device write that fails is reported, the change held, and its records are written with the next one", async () => {
  let failing = false;
  const d = device({ failWrite: () => failing });
  const engine = d.open();
  await save(engine, notebook());
  failing = true;
  const changed = notebook();
  changed.sections[0].items[1].content = "<p>kayboldu mu?</p>";
  assert.equal((await save(engine, changed)).deviceFailed, true);
  // Held in memory meanwhile, for the push and the page.
  assert.deepEqual((await engine.handle("value", { ns: NS, key: "sections" })).value, changed);
  failing = false;
  const later = structuredClone(changed);
  later.sections[1].name = "Roman";
  await save(engine, later);
  assert.deepEqual(d.writes.at(-1).puts, ["notes/n/n2", "notes/s/s2"]);
  assert.deepEqual(await value(d.open()), later);
});

test("a write of many records is stored whole, or not at all when one of them cannot be", async () => {
  const store = createDeviceStore(() => factory, IDBKeyRange);
  const factory = new IDBFactory();
  const records = (count) => Array.from({ length: count }, (_, i) => [`k/${i}`, { i }]);
  await store.rawWrite(records(1000), []);
  assert.equal((await store.rawRange("k/")).keys.length, 1000);

  // A record that cannot be stored, early or in a later slice: nothing of the write stays.
  for (const at of [5, 950]) {
    const puts = records(1000).map(([k, v]) => [`w${at}/${k}`, v]);
    puts[at][1] = { copy: () => {} };
    await assert.rejects(store.rawWrite(puts, ["k/0"]));
    assert.equal((await store.rawRange(`w${at}/`)).keys.length, 0, `failing at ${at}`);
    assert.equal((await store.rawGetMany(["k/0"]))[0]?.i, 0, "the delete is undone too");
  }
});
