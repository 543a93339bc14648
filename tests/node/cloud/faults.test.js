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
