// Two devices of one account against the real server, driven the way the workspace drives the
// facade: a seeded random run of every operation a person has (support/two-device-run.js), after
// which both devices and the backend hold the same notes and trash, nothing is pending, no id is
// held twice and the last title and text given to every note is there (in the notes, a conflict
// copy or the trash): nothing is lost. Then a few cases of polling, eviction and arrival.
import { test } from "node:test";
import assert from "node:assert/strict";
import { IDBFactory } from "fake-indexeddb";
import { cloudTestbed, openWindow, signInByCode, signInLike } from "./support/cloud-window.js";
import { runTwoDevices, Workspace } from "./support/two-device-run.js";

const bed = cloudTestbed();
const STEPS = 600;
const SEEDS = [11, 2024, 90210];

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
      const result = await runTwoDevices({
        server: bed.server,
        newDevice: () => bed.device(),
        seed,
        steps: STEPS,
      });
      assert.deepEqual(result.problems, [], JSON.stringify(result.counts));
      assert.ok(result.merges > 0, "the run made the devices merge");
    },
  );
}
