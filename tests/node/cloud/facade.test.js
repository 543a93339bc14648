// The facade's load, save, flush and conflict paths against the real bed.server through the
// official client, with the in-memory IndexedDB and local storage of test devices.
import { resolveObjectURL } from "node:buffer";
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  cloudTestbed,
  openWindow,
  signInByCode,
  signInLike,
  storedValue,
} from "./support/cloud-window.js";
import { isRowWrite } from "./support/network.js";

const bed = cloudTestbed();

let serial = 0;
const newEmail = () => `user${++serial}-${process.pid}@example.com`;

/** A device with one window signed in to a new account. */
async function signedInWindow() {
  const d = bed.device();
  const win = openWindow(d, bed.server);
  const email = newEmail();
  await signInByCode(win, bed.server, email);
  return { device: d, win, email };
}

/** Another device signed in to the account `win` runs for. */
async function secondDevice(win) {
  const d = bed.device();
  const other = openWindow(d, bed.server);
  await signInLike(other, win);
  return { device: d, win: other };
}

const notes = (...titles) => ({ sections: titles.map((t, i) => ({ id: `s${i}`, name: t })) });
const meta = (win, key) => win.book.getMeta(key);

test("a signed-in code makes the account active, archived and listed", async () => {
  const { device: d, win, email } = await signedInWindow();
  const uid = win.veloraAuth.getActiveUid();
  assert.ok(uid);
  assert.equal(await win.veloraAuth.getUid(), uid);
  assert.equal(await win.veloraAuth.getEmail(), email);
  assert.equal(await win.veloraAuth.isLoggedIn(), true);
  assert.deepEqual(
    win.veloraAuth.listAccounts().map((a) => [a.uid, a.email, a.active]),
    [[uid, email, true]],
  );
  assert.equal(JSON.parse(d.storage.getItem(`velora_account_token_${uid}`)).user.id, uid);
  assert.equal(win.api.getActiveEmail(), email);
});

test("a saved value reaches another device; an unchanged value is not sent again", async () => {
  const { device: d1, win: w1 } = await signedInWindow();
  const value = notes("Genel", "Okul");
  assert.deepEqual(await w1.api.save("sections", value), { ok: true, synced: true });
  assert.deepEqual(await w1.api.save("sections", notes("Genel", "Okul")), {
    ok: true,
    synced: true,
    skipped: true,
  });
  assert.equal(d1.net.writes().length, 1);
  assert.equal(w1.api.getPendingSyncCount(), 0);

  const { win: w2 } = await secondDevice(w1);
  assert.deepEqual(await w2.api.load("sections"), value);
  assert.equal(
    meta(w2, "sections").cloudUpdatedAt,
    meta(w1, "sections").cloudUpdatedAt,
    "updated_at is kept to the ms",
  );
  assert.deepEqual(
    await storedValue(w2, "sections"),
    value,
    "the backend value is on the second device now",
  );
  assert.deepEqual(w2.api.getConflicts(), []);
});

test("a value changed in place after a push is sent again, over the row version it last saw", async () => {
  const { device: d, win } = await signedInWindow();
  const value = {
    sections: [{ id: "s0", name: "Genel", items: [{ id: "i0", content: "<p>a</p>" }] }],
  };
  assert.deepEqual(await win.api.save("sections", value), { ok: true, synced: true });
  const firstStamp = new Date(meta(win, "sections").cloudUpdatedAt).toISOString();
  value.sections[0].items[0].content += "<p>düzenleme</p>";
  assert.deepEqual(await win.api.save("sections", value), { ok: true, synced: true });
  const [insert, update, ...more] = d.net.writes();
  assert.equal(more.length, 0);
  assert.equal(insert.method, "POST", "no row yet: a new row");
  assert.deepEqual(Object.keys(JSON.parse(insert.body)), ["user_id", "key", "value", "updated_at"]);
  assert.equal(update.method, "PATCH");
  assert.ok(
    update.url.includes(`updated_at=eq.${encodeURIComponent(firstStamp)}`),
    "only over the row version written before",
  );
  assert.deepEqual(JSON.parse(update.body).value, value);
  const { win: other } = await secondDevice(win);
  assert.deepEqual(await other.api.load("sections"), value);
});

test("a value saved while signed out stays local and is never pushed", async () => {
  const d = bed.device();
  const win = openWindow(d, bed.server);
  assert.deepEqual(await win.api.save("sections", notes()), {
    ok: true,
    synced: false,
    noUser: true,
  });
  assert.deepEqual(await storedValue(win, "sections"), notes());
  assert.equal(d.storage.getItem("velora_dirty_keys:anon"), null);
  await signInByCode(win, bed.server, newEmail());
  await win.api.syncNow();
  assert.equal(d.net.writes().length, 0);
  const { win: other } = await secondDevice(win);
  assert.equal(await other.api.load("sections"), null);
});

test("settings stay on the device", async () => {
  const { device: d, win } = await signedInWindow();
  assert.deepEqual(await win.api.save("settings", { theme: "light" }), { ok: true });
  assert.deepEqual(await win.api.load("settings"), { theme: "light" });
  win.book.setDirtyKeys(["settings"]);
  await win.api.syncNow();
  assert.equal(win.api.getPendingSyncCount(), 0);
  assert.equal(d.net.writes().length, 0);
  assert.deepEqual(await win.api.saveLocal("settings", { theme: "dark" }), {
    ok: true,
    local: true,
  });
  assert.equal(win.api.getPendingSyncCount(), 0);
});

test("saved offline, the value is pending until a flush pushes it", async () => {
  const { device: d, win } = await signedInWindow();
  d.net.online = false;
  assert.deepEqual(await win.api.save("sections", notes("Çevrimdışı")), {
    ok: true,
    synced: false,
    pending: true,
  });
  assert.equal(win.api.getPendingSyncCount(), 1);
  assert.equal(win.page.retries, 1, "a retry is scheduled");
  assert.deepEqual(
    await win.api.load("sections"),
    notes("Çevrimdışı"),
    "offline, the device copy is used",
  );
  await win.api.syncNow();
  assert.equal(win.api.getPendingSyncCount(), 1);
  d.net.online = true;
  await win.api.syncNow();
  assert.equal(win.api.getPendingSyncCount(), 0);
  const { win: other } = await secondDevice(win);
  assert.deepEqual(await other.api.load("sections"), notes("Çevrimdışı"));
});

test("a browser backup is written from the device copy, with the page's last change and the history in it", async () => {
  const d = bed.device();
  // The page's browser command: the file it would download, read back as text.
  const hostCommands = {
    exportBackup: async (payload, { addressOf }) => ({
      ok: true,
      text: await resolveObjectURL(await addressOf(payload, 1000)).text(),
    }),
  };
  const win = openWindow(d, bed.server, { hostCommands });
  await signInByCode(win, bed.server, newEmail());
  const list = [
    { id: "s1", name: "Dersler", items: [{ id: "n1", title: "Özet <&>", content: "<p>ilk</p>" }] },
    {
      id: "s2",
      name: "İş",
      structure: "grouped",
      groups: [{ id: "g1", name: "Genel", items: [] }],
    },
  ];
  await win.api.saveNotes(list);
  assert.equal(win.api.getPendingSyncCount(), 0);
  // Typed after the last save: the backup hands it over first.
  list[0].items[0] = { ...list[0].items[0], content: "<p>son hali</p>" };
  const payload = {
    velora_version: "2.0",
    exported_at: "2026-12-14T08:00:00.000Z",
    sections: list,
    settings: { theme: "dark", hiddenSections: { s2: true } },
  };
  const answer = await win.api.exportBackup(payload);
  // The text the handed-over change replaced is a version, carried as the last member.
  const { history } = JSON.parse(answer.text);
  assert.deepEqual(
    history.versions.map((v) => [v.noteId, v.text]),
    [["n1", ["<p>ilk</p>"]]],
  );
  assert.equal(answer.text, JSON.stringify({ ...payload, history }, null, 2));
  assert.equal(win.api.getPendingSyncCount(), 1, "the handed-over change waits for its push");
  assert.deepEqual(await storedValue(win, "sections"), { sections: list });
});

test("a large notebook saved whole is stored and pushed complete, grouped and flat", async () => {
  const { win } = await signedInWindow();
  const notesOf = (prefix, n) =>
    Array.from({ length: n }, (_, i) => ({
      id: `${prefix}${i}`,
      title: `${prefix} ${i}`,
      content: `<p>${i}</p>`,
    }));
  const list = [
    { id: "s1", name: "Düz", items: notesOf("a", 1201) },
    {
      id: "s2",
      name: "Gruplu",
      structure: "grouped",
      groups: [
        { id: "g1", name: "Genel", items: notesOf("b", 3) },
        { id: "g2", name: "Boş", items: [] },
      ],
    },
    { id: "s3", name: "Son", items: notesOf("c", 499) },
  ];
  assert.deepEqual(await win.api.saveNotes(list), { ok: true, synced: true });
  assert.deepEqual(await storedValue(win, "sections"), { sections: list });
  const { win: other } = await secondDevice(win);
  assert.deepEqual(await other.api.load("sections"), { sections: list });
});

test("notes edited and moved in place are stored and pushed with what they did not change", async () => {
  const { win } = await signedInWindow();
  const note = (id) => ({
    id,
    title: `Not ${id}`,
    content: "<p>ilk</p>",
    images: [`data:image/png;base64,${id}`],
    updatedAt: 1,
  });
  const list = [
    { id: "s1", name: "Bir", items: [note("n1"), note("n2"), note("n3")] },
    { id: "s2", name: "İki", structure: "grouped", groups: [{ id: "g1", items: [note("n4")] }] },
  ];
  await win.api.saveNotes(list);
  // Typing in one note, one moved into the group with a new time, one group note retitled.
  list[0].items[0].content = "<p>son hali</p>";
  const moved = list[0].items.splice(1, 1)[0];
  moved.updatedAt = 2;
  list[1].groups[0].items.push(moved);
  list[1].groups[0].items[0].title = "Yeni başlık";
  assert.deepEqual(await win.api.saveNotes(list), { ok: true, synced: true });
  assert.deepEqual(await storedValue(win, "sections"), { sections: list });
  const { win: other } = await secondDevice(win);
  assert.deepEqual(await other.api.load("sections"), { sections: list });
});

test("one flush at a time: a second call gets the running one", async () => {
  const { win } = await signedInWindow();
  await win.api.saveLocal("sections", notes("x"));
  const first = win.api.syncNow();
  assert.equal(win.api.syncNow(), first);
  await first;
  assert.notEqual(win.api.syncNow(), first);
});

const noteRecord = (id, content, updatedAt) => ({ id, title: id, content, updatedAt });
const twoNotes = (first, second) => ({
  sections: [
    {
      id: "s0",
      name: "Genel",
      structure: "flat",
      items: [noteRecord("n1", first[0], first[1]), noteRecord("n2", second[0], second[1])],
    },
  ],
});

test("a change pending here and another device's change are merged, not overwritten", async () => {
  for (const path of ["load, then flush", "flush"]) {
    const { win: w1 } = await signedInWindow();
    await w1.api.save("sections", twoNotes(["a", 1], ["b", 1]));
    const { win: w2 } = await secondDevice(w1);
    await w2.api.load("sections");
    await w1.api.saveLocal("sections", twoNotes(["mine", 2], ["b", 1]));
    await w2.api.save("sections", twoNotes(["a", 1], ["theirs", 3]));
    const both = twoNotes(["mine", 2], ["theirs", 3]);
    if (path === "load, then flush") assert.deepEqual(await w1.api.load("sections"), both, path);
    await w1.api.syncNow();
    assert.equal(w1.api.getPendingSyncCount(), 0, path);
    assert.deepEqual(
      w1.api.getConflicts().map((c) => [c.key, c.direction]),
      [["sections", "merged"]],
      path,
    );
    assert.match(w1.api.getConflicts()[0].detail, /^iki cihazin degisiklikleri birlestirildi/);
    assert.deepEqual(await w2.api.load("sections"), both, path);
    const [seen] = w2.api.getConflicts();
    assert.deepEqual([seen.direction, seen.detail], ["cloud-newer", "bulut surumu yerele yazildi"]);
  }
});

test("a large change goes out once, merged, when another device changed the row meanwhile", async () => {
  const long = "<p>" + "ç".repeat(300 * 1024) + "</p>";
  const { win: w1, device } = await signedInWindow();
  await w1.api.save("sections", twoNotes([long, 1], ["b", 1]));
  const { win: w2 } = await secondDevice(w1);
  await w2.api.load("sections");
  await w1.api.saveLocal("sections", twoNotes([`${long}!`, 2], ["b", 1]));
  await w2.api.save("sections", twoNotes([long, 1], ["theirs", 3]));
  const before = device.net.writes().length;
  await w1.api.syncNow();
  const both = twoNotes([`${long}!`, 2], ["theirs", 3]);
  // Asked first, the row was found changed: only the merge was sent.
  assert.equal(device.net.writes().length - before, 1);
  assert.deepEqual(await w2.api.load("sections"), both);
});

test("a clean key is replaced only when the row changed", async () => {
  const { win: w1 } = await signedInWindow();
  await w1.api.save("courses", [{ id: "a" }]);
  // The device copy differs, but the row is the one this device last wrote: nothing is rewritten.
  await w1.device.rawLocalSet(w1.scope.nsKey("courses"), [{ id: "device" }]);
  assert.deepEqual(await w1.api.load("courses"), [{ id: "a" }]);
  assert.deepEqual(await w1.scope.localGet("courses"), [{ id: "device" }]);
  assert.deepEqual(w1.api.getConflicts(), []);

  const { win: w2 } = await secondDevice(w1);
  await w2.api.save("courses", [{ id: "b" }]);
  assert.deepEqual(await w1.api.load("courses"), [{ id: "b" }]);
  assert.deepEqual(await w1.scope.localGet("courses"), [{ id: "b" }]);
  assert.equal(meta(w1, "courses").cloudUpdatedAt, meta(w2, "courses").cloudUpdatedAt);
  assert.equal(w1.api.getConflicts()[0].direction, "cloud-newer");
  assert.equal(w1.api.clearConflicts().ok, true);
  assert.deepEqual(w1.api.getConflicts(), []);
});

test("a failed push stops the flush there; later keys stay pending in order", async () => {
  const { device: d, win } = await signedInWindow();
  for (const key of ["a", "b", "c"]) await win.api.saveLocal(key, { key });
  d.net.failWhen = (r) => r.method === "POST" && r.body.includes('"key":"b"');
  await win.api.syncNow();
  assert.deepEqual(win.book.getDirtyKeys(), ["b", "c"]);
  d.net.failWhen = null;
  await win.api.syncNow();
  assert.deepEqual(win.book.getDirtyKeys(), []);
});

test("a value saved while an earlier push of the key is on its way stays pending if its own push fails", async () => {
  const { device: d, win } = await signedInWindow();
  const release = d.net.hold();
  const first = win.api.save("sections", notes("first"));
  await new Promise((r) => setTimeout(r, 20));
  d.net.failWhen = (r) => isRowWrite(r) && r.body.includes("second");
  const second = win.api.save("sections", notes("second"));
  await new Promise((r) => setTimeout(r, 20));
  release();
  assert.deepEqual(await first, { ok: true, synced: true });
  assert.deepEqual(await second, { ok: true, synced: false, pending: true });
  assert.deepEqual(win.book.getDirtyKeys(), ["sections"]);
  d.net.failWhen = null;
  await win.api.syncNow();
  const { win: other } = await secondDevice(win);
  assert.deepEqual(await other.api.load("sections"), notes("second"));
});

test("clearing the local cache touches only the active account's namespace", async () => {
  const { device: d, win } = await signedInWindow();
  const uid = win.veloraAuth.getActiveUid();
  await win.api.saveLocal("sections", notes("x"));
  await win.device.rawLocalSet("u/someone/sections", notes("other"));
  d.storage.setItem("velora_dirty_keys:someone", '["sections"]');
  win.book.logConflict("sections", "local-dirty", "");
  assert.deepEqual(await win.api.clearLocalCache(), { ok: true });
  assert.equal(await storedValue(win, "sections"), null);
  assert.equal(d.storage.getItem(`velora_meta_u/${uid}/sections`), null);
  assert.equal(d.storage.getItem(`velora_dirty_keys:${uid}`), null);
  assert.equal(d.storage.getItem(`velora_conflicts:${uid}`), null);
  assert.deepEqual(await win.device.rawLocalGet("u/someone/sections"), notes("other"));
  assert.equal(d.storage.getItem("velora_dirty_keys:someone"), '["sections"]');
});
