// Moving the single-account layout into the namespace of the account that owns it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { IDBFactory } from "fake-indexeddb";
import { createDeviceStore } from "../../../ui/cloud/store/device-store.js";
import { createLocalStorage } from "../../../ui/cloud/store/local-storage.js";
import {
  legacyBookkeepingCopies,
  migrateLegacyLocalData,
} from "../../../ui/cloud/store/legacy-migration.js";
import { MemoryStorage } from "./support/memory-storage.js";

function device() {
  const storage = new MemoryStorage();
  const factory = new IDBFactory();
  return {
    storage,
    ls: createLocalStorage(() => storage),
    store: createDeviceStore(() => factory),
  };
}

test("old bookkeeping maps onto the account's scoped keys", () => {
  const keys = [
    "velora_meta_sections",
    "velora_meta_u/B/sections",
    "velora_meta_trash",
    "velora_lang",
  ];
  assert.deepEqual(legacyBookkeepingCopies(keys, "A"), [
    ["velora_meta_sections", "velora_meta_u/A/sections"],
    ["velora_meta_trash", "velora_meta_u/A/trash"],
    ["velora_dirty_keys", "velora_dirty_keys:A"],
    ["velora_conflicts", "velora_conflicts:A"],
  ]);
});

test("the value store reads absent and null alike, and anon is the namespace without an account", async () => {
  const { store } = device();
  await store.rawLocalSet("u/anon/sections", { sections: [1] });
  await store.rawLocalSet("u/anon/trash", null);
  assert.deepEqual(await store.rawLocalGet("u/anon/sections"), { sections: [1] });
  assert.equal(await store.rawLocalGet("u/anon/trash"), null);
  assert.equal(await store.rawLocalGet("u/anon/never"), null);
  assert.deepEqual((await store.rawLocalKeys()).sort(), ["u/anon/sections", "u/anon/trash"]);
  await store.rawLocalDelete("u/anon/trash");
  assert.deepEqual(await store.rawLocalKeys(), ["u/anon/sections"]);
});

test("an unavailable IndexedDB reads as empty and fails writes", async () => {
  const store = createDeviceStore(() => undefined);
  assert.equal(await store.rawLocalGet("u/A/x"), null);
  assert.deepEqual(await store.rawLocalKeys(), []);
  await assert.rejects(store.rawLocalSet("u/A/x", 1));
  await store.rawLocalDelete("u/A/x");
});

test("the first account gets the legacy data once; a later account gets none", async () => {
  const { storage, ls, store } = device();
  await store.rawLocalSet("sections", { sections: ["old"] });
  await store.rawLocalSet("trash", [{ id: "t" }]);
  await store.rawLocalSet("u/A/trash", [{ id: "mine" }]);
  storage.setItem("velora_meta_sections", '{"localUpdatedAt":5,"cloudUpdatedAt":4}');
  storage.setItem("velora_dirty_keys", '["sections"]');
  storage.setItem("velora_conflicts", "");

  await migrateLegacyLocalData({ ls, device: store, uid: "A", lastUidAtStart: null });
  assert.deepEqual(await store.rawLocalGet("u/A/sections"), { sections: ["old"] });
  assert.deepEqual(
    await store.rawLocalGet("u/A/trash"),
    [{ id: "mine" }],
    "an existing value is never replaced",
  );
  assert.deepEqual(
    await store.rawLocalGet("sections"),
    { sections: ["old"] },
    "legacy entries stay",
  );
  assert.equal(
    storage.getItem("velora_meta_u/A/sections"),
    '{"localUpdatedAt":5,"cloudUpdatedAt":4}',
  );
  assert.equal(storage.getItem("velora_dirty_keys:A"), '["sections"]');
  assert.equal(storage.getItem("velora_conflicts:A"), null, "an empty source is not copied");
  assert.equal(storage.getItem("velora_legacy_owner"), "A");
  assert.equal(storage.getItem("velora_legacy_migrated:A"), "1");

  await migrateLegacyLocalData({ ls, device: store, uid: "B", lastUidAtStart: "A" });
  assert.equal(await store.rawLocalGet("u/B/sections"), null);
  assert.equal(storage.getItem("velora_dirty_keys:B"), null);
  assert.equal(storage.getItem("velora_legacy_migrated:B"), "1");
  assert.equal(storage.getItem("velora_legacy_owner"), "A");
});

test("the owner is the account last used before this load, not the one signing in", async () => {
  const { storage, ls, store } = device();
  await store.rawLocalSet("sections", { sections: ["old"] });
  await migrateLegacyLocalData({ ls, device: store, uid: "B", lastUidAtStart: "A" });
  assert.equal(storage.getItem("velora_legacy_owner"), "A");
  assert.equal(await store.rawLocalGet("u/B/sections"), null);
  await migrateLegacyLocalData({ ls, device: store, uid: "A", lastUidAtStart: "B" });
  assert.deepEqual(await store.rawLocalGet("u/A/sections"), { sections: ["old"] });
});

test("without legacy keys only the marker is set; with a marker nothing runs", async () => {
  const { storage, ls, store } = device();
  await migrateLegacyLocalData({ ls, device: store, uid: "A", lastUidAtStart: null });
  assert.equal(storage.getItem("velora_legacy_migrated:A"), "1");
  assert.equal(storage.getItem("velora_legacy_owner"), null);
  await store.rawLocalSet("sections", { sections: ["late"] });
  await migrateLegacyLocalData({ ls, device: store, uid: "A", lastUidAtStart: null });
  assert.equal(await store.rawLocalGet("u/A/sections"), null);
  await migrateLegacyLocalData({ ls, device: store, uid: null, lastUidAtStart: null });
  assert.equal(storage.getItem("velora_legacy_owner"), null);
});
