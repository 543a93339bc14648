// Two devices of one account against the real server, driven the way the workspace drives the
// facade, through a seeded random run of creates, edits, moves, deletions to the trash, restores,
// and going offline and back. At the end both devices and the backend hold the same notes and
// trash, and the last edit made to every note is there (in the notes, a conflict copy or the
// trash): nothing is lost.
import { test } from "node:test";
import assert from "node:assert/strict";
import { IDBFactory } from "fake-indexeddb";
import { cloudTestbed, openWindow, signInByCode, signInLike } from "./support/cloud-window.js";

const bed = cloudTestbed();
const STEPS = 1000;
const SEEDS = [11, 2024, 90210];

/** mulberry32: the same seed, the same run. */
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** A window of the workspace: its notes list and trash list, written as the workspace writes them. */
class Workspace {
  constructor(name, device, win) {
    Object.assign(this, { name, device, win, list: [], trash: [] });
  }

  get api() {
    return this.win.api;
  }

  async open() {
    const open = (fromBackend) =>
      this.api.openNotes({ hidden: {}, fromBackend, current: () => this.list });
    let opened = await open(false);
    if (!opened.found) opened = await open(true);
    if (opened.list) {
      this.list = opened.list;
      await opened.filled;
    }
    this.trash = (await this.api.load("trash"))?.items ?? [];
  }

  persist() {
    return this.api.saveNotes(this.list);
  }

  saveTrash() {
    return this.api.save("trash", { items: this.trash });
  }

  /** A poll: pending changes out first, then the other device's in. */
  async poll() {
    if (!this.device.net.online) return;
    if (this.api.getPendingSyncCount() > 0) await this.api.syncNow();
    const { update } = await this.api.refreshNotes();
    if (!update) return;
    const taken = await this.api.takeNotesUpdate(this.list);
    if (!taken.applied) return;
    if (taken.list) this.list = taken.list;
    if (taken.trash !== undefined) this.trash = taken.trash?.items ?? [];
  }

  notes() {
    return this.list.flatMap((s) => s.items.map((n) => [s, n]));
  }
}

async function run(seed) {
  const rand = random(seed);
  const pick = (list) => list[Math.floor(rand() * list.length)];
  let serial = 0;
  const id = (prefix) => `${prefix}_${seed}_${++serial}`;
  let clock = Date.now();
  const now = () => (clock += 1 + Math.floor(rand() * 3));
  // The last edit made to each note: a token that must survive somewhere.
  const lastEdit = new Map();

  const email = `iki-cihaz-${seed}-${process.pid}@example.com`;
  const a = new Workspace("A", bed.device(), null);
  a.win = openWindow(a.device, bed.server);
  await signInByCode(a.win, bed.server, email);
  await a.open();
  for (let i = 0; i < 3; i += 1) {
    const section = { id: id("s"), name: `Bölüm ${i}`, structure: "flat", sortOrder: i, items: [] };
    for (let k = 0; k < 3; k += 1) {
      const token = `<p>${id("edit")}</p>`;
      const note = { id: id("i"), title: `Not ${k}`, content: token, updatedAt: now() };
      lastEdit.set(note.id, token);
      section.items.push(note);
    }
    a.list.push(section);
  }
  await a.persist();
  const b = new Workspace("B", bed.device(), null);
  b.win = openWindow(b.device, bed.server);
  await signInLike(b.win, a.win);
  await b.open();
  assert.deepEqual(b.list, a.list, "the second device starts from the first one's notes");

  const steps = {
    async create(w) {
      const section = pick(w.list);
      const token = `<p>${id("edit")}</p>`;
      const note = { id: id("i"), title: "Yeni", content: token, updatedAt: now() };
      section.items.push(note);
      lastEdit.set(note.id, token);
      await w.persist();
    },
    async edit(w) {
      const [, note] = pick(w.notes()) ?? [];
      if (!note) return;
      const token = `<p>${id("edit")}</p>`;
      note.content = token;
      note.updatedAt = now();
      lastEdit.set(note.id, token);
      await w.persist();
    },
    async move(w) {
      const [from, note] = pick(w.notes()) ?? [];
      const to = pick(w.list);
      if (!note || to === from) return;
      from.items.splice(from.items.indexOf(note), 1);
      to.items.push(note);
      note.updatedAt = now();
      await w.persist();
    },
    async delete(w) {
      const [from, note] = pick(w.notes()) ?? [];
      if (!note) return;
      const index = from.items.indexOf(note);
      from.items.splice(index, 1);
      w.trash.unshift({
        id: id("tr"),
        type: "item",
        deletedAt: now(),
        payload: structuredClone(note),
        sectionId: from.id,
        sectionName: from.name,
        sectionIcon: "📁",
        groupId: null,
        groupName: "",
        index,
      });
      await w.saveTrash();
      await w.persist();
    },
    async restore(w) {
      const entry = pick(w.trash);
      if (!entry) return;
      w.trash = w.trash.filter((e) => e !== entry);
      const target = w.list.find((s) => s.id === entry.sectionId) ?? w.list[0];
      if (!w.notes().some(([, n]) => n.id === entry.payload.id))
        target.items.splice(Math.min(entry.index, target.items.length), 0, entry.payload);
      await w.saveTrash();
      await w.persist();
    },
    async offline(w) {
      w.device.net.online = false;
    },
    async online(w) {
      w.device.net.online = true;
      await w.api.syncNow();
      await w.poll();
    },
    poll: (w) => w.poll(),
  };
  const weights = [
    ["edit", 30],
    ["create", 12],
    ["move", 12],
    ["delete", 10],
    ["restore", 6],
    ["poll", 16],
    ["offline", 6],
    ["online", 8],
  ];
  const total = weights.reduce((n, [, w]) => n + w, 0);
  const nextStep = () => {
    let r = rand() * total;
    for (const [name, w] of weights) if ((r -= w) < 0) return name;
    return "poll";
  };
  const counts = {};
  for (let i = 0; i < STEPS; i += 1) {
    const w = rand() < 0.5 ? a : b;
    const step = nextStep();
    counts[step] = (counts[step] ?? 0) + 1;
    await steps[step](w);
  }

  // Both come online and settle.
  for (const w of [a, b]) w.device.net.online = true;
  for (let round = 0; round < 4; round += 1) {
    for (const w of [a, b]) {
      await w.api.syncNow();
      await w.poll();
    }
  }
  const observer = openWindow(bed.device(), bed.server);
  await signInLike(observer, a.win);
  const backend = {
    list: (await observer.api.load("sections")).sections,
    trash: (await observer.api.load("trash"))?.items ?? [],
  };
  for (const w of [a, b]) {
    assert.equal(w.api.getPendingSyncCount(), 0, `${w.name}: nothing pending`);
    assert.deepEqual(w.list, backend.list, `${w.name}: the backend's notes`);
    assert.deepEqual(w.trash, backend.trash, `${w.name}: the backend's trash`);
  }
  const everything = JSON.stringify(backend);
  const lost = [...lastEdit].filter(([, token]) => !everything.includes(token));
  assert.deepEqual(lost, [], "every note's last edit is kept");
  const merges = [a, b]
    .flatMap((w) => w.api.getConflicts())
    .filter((c) => c.direction === "merged");
  return { counts, merges: merges.length, notes: backend.list.flatMap((s) => s.items).length };
}

/** Devices A and B of one account, both holding section "s1" with the notes n1 and n2. */
async function twoDevicesWithTwoNotes(name) {
  const a = new Workspace("A", bed.device(), null);
  a.win = openWindow(a.device, bed.server);
  await signInByCode(a.win, bed.server, `${name}-${process.pid}@example.com`);
  await a.open();
  const note = (id) => ({ id, title: id, content: "<p>ilk</p>", updatedAt: 1 });
  a.list.push({ id: "s1", name: "Bölüm", structure: "flat", items: [note("n1"), note("n2")] });
  await a.persist();
  const b = new Workspace("B", bed.device(), null);
  b.win = openWindow(b.device, bed.server);
  await signInLike(b.win, a.win);
  await b.open();
  return { a, b };
}

test("an idle poll asks for the rows' times only; a poll never puts another device's notes over unsaved ones", async () => {
  const { a, b } = await twoDevicesWithTwoNotes("poll");

  b.device.net.requests.length = 0;
  await b.poll();
  const rowRequests = b.device.net.requests.filter((r) => r.url.includes("/rest/v1/kv_store"));
  assert.ok(rowRequests.length > 0);
  for (const r of rowRequests) {
    assert.equal(r.method, "GET");
    assert.match(r.url, /select=key,updated_at/, "nothing but the times is asked for");
  }

  Object.assign(a.list[0].items[0], { content: "<p>A</p>", updatedAt: 2 });
  await a.persist();
  // B's edit is in its list but not handed over yet (the editor's autosave has not run).
  Object.assign(b.list[0].items[1], { content: "<p>B</p>", updatedAt: 3 });
  const contents = (list) => list[0].items.map((n) => n.content);
  assert.equal((await b.api.refreshNotes()).update, true);
  assert.equal((await b.api.takeNotesUpdate(b.list)).applied, false, "the unsaved edit goes first");
  assert.equal(b.api.getPendingSyncCount(), 1, "the edit handed over waits to go out");
  assert.equal(
    (await b.api.takeNotesUpdate(b.list, { canApply: () => false })).applied,
    false,
    "editing started meanwhile: nothing is replaced",
  );
  assert.deepEqual(contents(b.list), ["<p>ilk</p>", "<p>B</p>"]);
  await b.poll();
  assert.deepEqual(contents(b.list), ["<p>A</p>", "<p>B</p>"]);
  await a.poll();
  assert.deepEqual(contents(a.list), ["<p>A</p>", "<p>B</p>"]);
});

test("a device whose stored notes the browser dropped reads them from the backend again", async () => {
  const { b } = await twoDevicesWithTwoNotes("evicted");
  // The browser drops the device's IndexedDB; its local storage, with what it saw, stays.
  b.device.idb = new IDBFactory();
  const again = new Workspace("B", b.device, openWindow(b.device, bed.server));
  await again.open();
  assert.deepEqual(
    again.list.map((s) => s.items.map((n) => n.id)),
    [["n1", "n2"]],
  );
});

test("after a restart the device merges with the base it stored: a note deleted elsewhere stays deleted", async () => {
  const { a, b } = await twoDevicesWithTwoNotes("restart");

  // B edits n2 offline, and starts again (a new page on the same device) before it syncs.
  b.device.net.online = false;
  Object.assign(b.list[0].items[1], { content: "<p>B</p>", updatedAt: 3 });
  await b.persist();
  const later = new Workspace("B", b.device, openWindow(b.device, bed.server));
  await later.open();
  // Meanwhile A moves n1 to the trash.
  const [gone] = a.list[0].items.splice(0, 1);
  a.trash.push({ ...gone, deletedAt: 2, originalSectionId: "s1" });
  await a.persist();
  await a.saveTrash();

  b.device.net.online = true;
  await later.poll();
  assert.deepEqual(
    later.list[0].items.map((n) => [n.id, n.content]),
    [["n2", "<p>B</p>"]],
    "n1 stays deleted; B's edit stays",
  );
  assert.deepEqual(
    later.trash.map((n) => n.id),
    ["n1"],
  );
});

test("a new device shows its first section once that has arrived; the rest follow, or nothing is written", async () => {
  const a = new Workspace("A", bed.device(), null);
  a.win = openWindow(a.device, bed.server);
  await signInByCode(a.win, bed.server, `arrival-${process.pid}@example.com`);
  await a.open();
  const note = (id) => ({ id, title: id, content: `<p>${id}</p>`, updatedAt: 1 });
  for (const [id, n] of [
    ["s1", "n1"],
    ["s2", "n2"],
    ["s3", "n3"],
  ])
    a.list.push({ id, name: id, structure: "flat", items: [note(n)] });
  await a.persist();
  const shape = (list) => list.map((s) => [s.id, s.items.map((n) => n.id)]);
  async function newDevice(name, cutBefore, hidden) {
    const w = new Workspace(name, bed.device(), null);
    w.win = openWindow(w.device, bed.server);
    await signInLike(w.win, a.win);
    const release = w.device.net.holdRowsAfter((text) => text.indexOf(`{"id":"${cutBefore}"`));
    const opened = await w.api.openNotes({ hidden, fromBackend: true, current: () => w.list });
    w.list = opened.list;
    return { w, opened, release };
  }

  // B hides s1: it starts on s2 while s3 is still on its way.
  const b = await newDevice("B", "s3", { s1: true });
  assert.equal(b.opened.first, 1);
  assert.deepEqual(shape(b.w.list), [
    ["s1", []],
    ["s2", ["n2"]],
  ]);
  b.release();
  assert.equal(await b.opened.filled, true, "sections were added");
  assert.deepEqual(shape(b.w.list), shape(a.list));
  Object.assign(b.w.list[2].items[0], { content: "<p>B</p>", updatedAt: 2 });
  await b.w.persist();
  await a.poll();
  assert.equal(a.list[2].items[0].content, "<p>B</p>", "an edit in a section that came last");

  // C's connection breaks after s1: its list stays partial and is never written.
  const c = await newDevice("C", "s2", {});
  assert.deepEqual(shape(c.w.list), [["s1", ["n1"]]]);
  c.release(true);
  await assert.rejects(c.opened.filled);
  c.w.list[0].items[0].content = "<p>C</p>";
  c.w.device.net.requests.length = 0;
  await assert.rejects(c.w.persist());
  assert.equal(c.w.device.net.writes().length, 0);
  await a.poll();
  assert.deepEqual(shape(a.list), shape(b.w.list));
});

for (const seed of SEEDS) {
  test(
    `two devices, ${STEPS} random steps (seed ${seed}): the same notes everywhere, no edit lost`,
    { timeout: 240000 },
    async () => {
      const result = await run(seed);
      assert.ok(result.merges > 0, "the run made the devices merge");
    },
  );
}
