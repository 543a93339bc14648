// Pushes only with this window's account, the old desktop data only for its owner, and a value
// too large for the backend reported once without holding back the keys after it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { startServer } from "../../support/server.js";
import {
  cloudTestbed,
  openWindow,
  signInByCode,
  signInLike,
  storedValue,
} from "./support/cloud-window.js";

const bed = cloudTestbed();

let serial = 0;
const newEmail = () => `fault${++serial}-${process.pid}@example.com`;
const notes = (title) => ({ sections: [{ id: "s", name: title }] });

/** Another device signed in to the account `like` runs for, to look at that account's rows. */
async function observer(like) {
  const win = openWindow(bed.device(), bed.server);
  await signInLike(win, like);
  return { backendValue: (key) => win.api.load(key) };
}

test("after another window switched the shared session, this window's keys stay pending", async () => {
  const d = bed.device();
  const first = openWindow(d, bed.server);
  await signInByCode(first, bed.server, newEmail());
  const uidA = first.veloraAuth.getActiveUid();
  const seesA = await observer(first);
  await first.api.save("sections", notes("A1"));

  // A second window of the same device adds account B; the shared session is B's now.
  const second = openWindow(d, bed.server);
  await signInByCode(second, bed.server, newEmail());
  const seesB = await observer(second);
  assert.equal(first.veloraAuth.getActiveUid(), uidA, "the first window still runs for A");

  assert.deepEqual(await first.api.save("sections", notes("A2")), {
    ok: true,
    synced: false,
    pending: true,
  });
  await first.api.syncNow();
  assert.deepEqual(first.book.getDirtyKeys(), ["sections"]);
  assert.deepEqual(await first.api.load("sections"), notes("A2"), "the device copy stands");
  assert.equal(await seesB.backendValue("sections"), null, "nothing of A reached B's row");
  assert.deepEqual(await seesA.backendValue("sections"), notes("A1"));

  // Back on A (the first window reloads and the user switches), the pending value goes out.
  const reloaded = openWindow(d, bed.server);
  assert.equal(reloaded.veloraAuth.getActiveUid(), second.veloraAuth.getActiveUid());
  assert.deepEqual(await reloaded.veloraAuth.switchAccount(uidA), { ok: true });
  const onA = openWindow(d, bed.server);
  assert.equal(onA.veloraAuth.getActiveUid(), uidA);
  await onA.api.syncNow();
  assert.deepEqual(onA.book.getDirtyKeys(), []);
  assert.deepEqual(await seesA.backendValue("sections"), notes("A2"));
  assert.equal(await seesB.backendValue("sections"), null);
});

test("the old desktop data is asked for only by the account that owns it", async () => {
  const asked = [];
  const native = {
    async loadLegacy(key) {
      asked.push(key);
      return key === "sections" ? notes("eski") : null;
    },
  };
  const d = bed.device();
  const first = openWindow(d, bed.server, { native });
  await signInByCode(first, bed.server, newEmail());
  const owner = first.veloraAuth.getActiveUid();
  assert.deepEqual(await first.api.load("sections"), notes("eski"));
  assert.deepEqual(asked, ["sections"]);
  assert.equal(d.storage.getItem("velora_legacy_owner"), owner);
  assert.deepEqual(await storedValue(first, "sections"), notes("eski"));
  await first.api.syncNow();
  assert.deepEqual(first.book.getDirtyKeys(), [], "the adopted value was pushed");

  const second = openWindow(d, bed.server, { native });
  await signInByCode(second, bed.server, newEmail());
  const other = openWindow(d, bed.server, { native });
  assert.notEqual(other.veloraAuth.getActiveUid(), owner);
  assert.equal(await other.api.load("sections"), null);
  assert.equal(await other.api.load("trash"), null);
  assert.deepEqual(asked, ["sections"], "another account never asks the host");
});

test("a value too large for the backend is reported once per value and does not hold back later keys", async () => {
  const small = await startServer({ ui: null, env: { VELORA_MAX_BODY_BYTES: "65536" } });
  try {
    const d = bed.device();
    const win = openWindow(d, small);
    await signInByCode(win, small, newEmail());
    const big = (tag) => ({ sections: [{ id: "s", content: tag + "x".repeat(100_000) }] });
    const bigUploads = () => d.net.writes().filter((r) => r.body.length > 100_000).length;

    await win.api.saveLocal("sections", big("a"));
    await win.api.saveLocal("trash", [{ id: "t" }]);
    await win.api.syncNow();
    assert.deepEqual(win.book.getDirtyKeys(), ["sections"], "the key after it went out");
    assert.deepEqual(win.page.tooLarge, ["sections"]);
    await win.api.syncNow();
    assert.deepEqual(win.page.tooLarge, ["sections"], "reported once");
    assert.equal(bigUploads(), 1, "the refused value is not sent again");

    assert.deepEqual(await win.api.save("sections", big("a")), {
      ok: true,
      synced: false,
      pending: true,
    });
    assert.equal(bigUploads(), 1);
    assert.deepEqual(await win.api.save("sections", big("b")), {
      ok: true,
      synced: false,
      pending: true,
    });
    assert.deepEqual(win.page.tooLarge, ["sections", "sections"], "a new value is reported again");
    assert.deepEqual(await storedValue(win, "sections"), big("b"), "the device copy stands");

    assert.deepEqual(await win.api.save("sections", notes("small again")), {
      ok: true,
      synced: true,
    });
    assert.deepEqual(win.book.getDirtyKeys(), []);
  } finally {
    await small.stop();
  }
});

/** An IndexedDB factory that refuses every database it is asked for. */
const refusingFactory = () => ({
  open() {
    throw new Error("refused: the device store is unavailable");
  },
});

test("a device store that refuses writes: the notes still reach the backend and the save says so", async () => {
  const d = bed.device();
  d.idb = refusingFactory();
  const win = openWindow(d, bed.server);
  await signInByCode(win, bed.server, newEmail());
  const list = [{ id: "s", name: "Ders", structure: "flat", items: [{ id: "n", title: "Not" }] }];
  const saved = await win.api.saveNotes(list);
  assert.equal(saved.deviceFailed, true);
  assert.equal(saved.synced, true, "pushed although the device copy failed");
  assert.equal(win.page.deviceFailed, 1);
  assert.deepEqual(win.book.getDirtyKeys(), []);
  const sees = await observer(win);
  assert.deepEqual((await sees.backendValue("sections")).sections[0].items[0].title, "Not");

  // Offline too the value is held, and pending rather than "synchronised".
  d.net.online = false;
  list[0].items[0].title = "Not 2";
  const offline = await win.api.saveNotes(list);
  assert.equal(offline.deviceFailed, true);
  assert.equal(offline.synced, false);
  assert.deepEqual(win.book.getDirtyKeys(), ["sections"]);
  d.net.online = true;
  await win.api.syncNow();
  assert.deepEqual(win.book.getDirtyKeys(), []);
  assert.equal((await sees.backendValue("sections")).sections[0].items[0].title, "Not 2");
});

test("a database velora without its store gets the store and keeps the notes", async () => {
  const d = bed.device();
  await new Promise((resolve, reject) => {
    const request = d.idb.open("velora", 1);
    request.onsuccess = () => {
      request.result.close();
      resolve();
    };
    request.onerror = () => reject(request.error);
  });
  const win = openWindow(d, bed.server);
  await signInByCode(win, bed.server, newEmail());
  const saved = await win.api.saveNotes([{ id: "s", name: "Ders", structure: "flat", items: [] }]);
  assert.equal(saved.deviceFailed, undefined);
  assert.equal((await storedValue(win, "sections")).sections[0].name, "Ders");
});
