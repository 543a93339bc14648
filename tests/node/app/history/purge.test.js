// Trash entries that leave for good name the notes whose history goes with them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { noteIdsOfEntries, purgeHistoryOf } from "../../../../ui/app/history/purge.js";

const entries = [
  { type: "item", payload: { id: "n1" } },
  { type: "group", payload: { id: "g1", items: [{ id: "n2" }, { id: "n3" }] } },
  { type: "section", payload: { id: "s1", structure: "flat", items: [{ id: "n4" }] } },
  {
    type: "section",
    payload: { id: "s2", structure: "grouped", groups: [{ items: [{ id: "n5" }] }] },
  },
  { type: "item", payload: null },
];

test("every note an emptied or expired entry holds has its history purged", async () => {
  assert.deepEqual(noteIdsOfEntries(entries), ["n1", "n2", "n3", "n4", "n5"]);
  const asked = [];
  await purgeHistoryOf(entries, { purgeHistory: async (ids) => asked.push(ids) });
  assert.deepEqual(asked, [["n1", "n2", "n3", "n4", "n5"]]);
  await purgeHistoryOf([], { purgeHistory: async (ids) => asked.push(ids) });
  assert.equal(asked.length, 1);
});
