import assert from "node:assert/strict";
import { test } from "node:test";
import { guideMarkerKey, maybeShowGuideFirstRun } from "../../../../ui/app/guide/first-run.js";

function memoryStorage(entries = {}, { failRead = false, failWrite = false } = {}) {
  const map = new Map(Object.entries(entries));
  return {
    map,
    getItem(key) {
      if (failRead) throw new Error("denied");
      return map.has(key) ? map.get(key) : null;
    },
    setItem(key, value) {
      if (failWrite) throw new Error("full");
      map.set(key, value);
    },
  };
}

function run({ storage, uid = "u1", signInShown = false, guide = { opened: [] } }) {
  if (guide) guide.open = (opts) => guide.opened.push(opts);
  const timers = [];
  const started = maybeShowGuideFirstRun({
    guide,
    storage,
    uid,
    signInShown: () => signInShown,
    now: () => 1234,
    later: (fn, ms) => timers.push([fn, ms]),
  });
  for (const [fn] of timers) fn();
  return { started, opened: guide?.opened ?? [], delays: timers.map(([, ms]) => ms) };
}

test("the marker is per account, or plain without one", () => {
  assert.equal(guideMarkerKey("u1"), "velora_guide_seen_1_0:u1");
  assert.equal(guideMarkerKey(null), "velora_guide_seen_1_0");
});

test("first run: opens once with the welcome strip 700 ms on, after writing the marker", () => {
  const storage = memoryStorage();
  const first = run({ storage });
  assert.deepEqual(first, { started: true, opened: [{ welcome: true }], delays: [700] });
  assert.equal(storage.map.get("velora_guide_seen_1_0:u1"), "1234");
  assert.deepEqual(run({ storage }).opened, [], "not twice for one account");
  assert.deepEqual(run({ storage, uid: "u2" }).opened, [{ welcome: true }], "a second account");
});

test("first run is skipped without the guide, when storage fails or the sign-in screen covers", () => {
  assert.equal(run({ storage: memoryStorage(), guide: null }).started, false);
  assert.equal(run({ storage: memoryStorage({}, { failRead: true }) }).started, false);
  assert.equal(run({ storage: memoryStorage({}, { failWrite: true }) }).started, false);
  const covered = memoryStorage();
  assert.deepEqual(run({ storage: covered, signInShown: true }).opened, []);
  assert.equal(covered.map.has("velora_guide_seen_1_0:u1"), true, "and it will not open later");
});
