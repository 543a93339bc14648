// Pure rules of the store and the sync bookkeeping.
import { test } from "node:test";
import assert from "node:assert/strict";
import { quickHash, serializeValue } from "../../../ui/cloud/store/quick-hash.js";
import { createRows, upsertBodyParts } from "../../../ui/cloud/sync/rows.js";
import {
  conflictsKeyFor,
  dirtyKeyFor,
  isSyncedKey,
  metaKeyFor,
  storageKeyFor,
} from "../../../ui/cloud/store/keys.js";
import {
  createBookkeeping,
  parseMeta,
  CONFLICT_LOG_LIMIT,
} from "../../../ui/cloud/store/bookkeeping.js";
import { createLocalStorage } from "../../../ui/cloud/store/local-storage.js";
import { MemoryStorage } from "./support/memory-storage.js";

test("quickHash: djb2-xor over UTF-16 code units, base 36, then the length", () => {
  const cases = [
    ["", "45h:0"],
    ["abc", "375fut:3"],
    ["a", "3t1g:1"],
    ["Başlıksız", "17x2md3:9"],
    ["😀", "35rq0:2"],
    ['{"sections":[]}', "f8tzt1:15"],
    ["x".repeat(1000), "6zcirp:1000"],
  ];
  for (const [text, want] of cases)
    assert.equal(quickHash(text), want, JSON.stringify(text.slice(0, 10)));
});

test("serializeValue gives compact JSON in the value's own member order and its hash; unserialisable values have neither", () => {
  assert.deepEqual(serializeValue({ sections: [] }), {
    text: '{"sections":[]}',
    hash: "f8tzt1:15",
  });
  assert.notEqual(serializeValue({ a: 1, b: 2 }).hash, serializeValue({ b: 2, a: 1 }).hash);
  const cyclic = {};
  cyclic.self = cyclic;
  for (const value of [cyclic, 10n, undefined])
    assert.deepEqual(serializeValue(value), { text: undefined, hash: undefined });
});

test("the upsert body is the row record's compact JSON, byte for byte", () => {
  const values = [
    { sections: [{ id: "s", name: 'Ders "1"\n', items: [{ content: "<p>ğüşİ 😀</p>" }] }] },
    [],
    null,
    "x",
  ];
  for (const value of values) {
    const row = { user_id: "u-1", key: 'sec"tions', value, updated_at: "2026-01-02T03:04:05.006Z" };
    const body = upsertBodyParts(
      row.user_id,
      row.key,
      serializeValue(value).text,
      row.updated_at,
    ).join("");
    assert.equal(body, JSON.stringify(row));
  }
});

test("an upsert goes to the table's address with the key and token of this window's account only", async () => {
  const sessionOf = (id) => ({
    auth: {
      getSession: async () => ({ data: { session: { user: { id }, access_token: `t-${id}` } } }),
    },
  });
  for (const [supabaseUrl, sessionUser, sent] of [
    ["http://h:1", "A", "http://h:1/rest/v1/kv_store?on_conflict=user_id%2Ckey"],
    ["http://h:1//", "A", "http://h:1/rest/v1/kv_store?on_conflict=user_id%2Ckey"],
    ["http://h:1", "B", null],
  ]) {
    const calls = [];
    const send = async (url, init) => (calls.push([url, init]), { ok: true });
    const rows = createRows({
      client: sessionOf(sessionUser),
      getUid: () => "A",
      config: { supabaseUrl, supabaseKey: "pk" },
      send,
    });
    const result = await rows.upsert("sections", "[]", "2026-01-02T03:04:05.006Z");
    if (!sent) {
      assert.deepEqual([result.error.message, calls.length], ["account-mismatch", 0]);
      continue;
    }
    assert.deepEqual(result, { ok: true });
    assert.equal(calls[0][0], sent);
    assert.deepEqual(
      [calls[0][1].headers.apikey, calls[0][1].headers.Authorization],
      ["pk", "Bearer t-A"],
    );
  }
});

test("device and bookkeeping keys are scoped per account, anon without one", () => {
  const cases = [
    [storageKeyFor("A", "sections"), "u/A/sections"],
    [storageKeyFor(null, "sections"), "u/anon/sections"],
    [metaKeyFor("A", "trash"), "velora_meta_u/A/trash"],
    [metaKeyFor(null, "trash"), "velora_meta_u/anon/trash"],
    [dirtyKeyFor("A"), "velora_dirty_keys:A"],
    [dirtyKeyFor(null), "velora_dirty_keys:anon"],
    [conflictsKeyFor("A"), "velora_conflicts:A"],
  ];
  for (const [got, want] of cases) assert.equal(got, want);
  assert.deepEqual(["sections", "trash", "settings"].map(isSyncedKey), [true, true, false]);
});

test("meta records read unreadable fields as 0 and keep unknown fields", () => {
  const cases = [
    [null, { localUpdatedAt: 0, cloudUpdatedAt: 0 }],
    ["not json", { localUpdatedAt: 0, cloudUpdatedAt: 0 }],
    ["[1,2]", { localUpdatedAt: 0, cloudUpdatedAt: 0 }],
    ['{"localUpdatedAt":"5"}', { localUpdatedAt: 0, cloudUpdatedAt: 0 }],
    ['{"localUpdatedAt":5,"cloudUpdatedAt":7}', { localUpdatedAt: 5, cloudUpdatedAt: 7 }],
    ['{"cloudUpdatedAt":7,"note":"x"}', { note: "x", localUpdatedAt: 0, cloudUpdatedAt: 7 }],
  ];
  for (const [text, want] of cases) assert.deepEqual(parseMeta(text), want, String(text));
});

function bookFor(uid) {
  const storage = new MemoryStorage();
  let clock = 1000;
  const book = createBookkeeping(
    createLocalStorage(() => storage),
    () => uid,
    () => clock++,
  );
  return { storage, book };
}

test("dirty list keeps first-marked order without duplicates", () => {
  const { storage, book } = bookFor("A");
  book.markDirty("sections");
  book.markDirty("trash");
  book.markDirty("sections");
  assert.deepEqual(book.getDirtyKeys(), ["sections", "trash"]);
  book.markClean("nothing");
  assert.deepEqual(book.getDirtyKeys(), ["sections", "trash"]);
  book.markClean("sections");
  assert.deepEqual(JSON.parse(storage.getItem("velora_dirty_keys:A")), ["trash"]);
  assert.equal(book.isDirty("trash"), true);
  storage.setItem("velora_dirty_keys:A", "{broken");
  assert.deepEqual(book.getDirtyKeys(), []);
});

test("conflict log keeps the newest 50 entries in order", () => {
  const { storage, book } = bookFor("A");
  for (let i = 1; i <= CONFLICT_LOG_LIMIT + 1; i++)
    book.logConflict(`k${i}`, "local-wins", i % 2 ? "d" : undefined);
  const log = book.getConflictLog();
  assert.equal(log.length, 50);
  assert.equal(log[0].key, "k2");
  assert.equal(log.at(-1).key, "k51");
  assert.deepEqual(Object.keys(log[0]), ["key", "direction", "detail", "at"]);
  assert.equal(log[0].detail, "");
  assert.ok(log.every((e, i) => i === 0 || e.at > log[i - 1].at));
  book.clearConflictLog();
  assert.equal(storage.getItem("velora_conflicts:A"), null);
});

test("local storage that throws reads as empty and never raises", () => {
  const ls = createLocalStorage(() => {
    throw new Error("SecurityError");
  });
  assert.equal(ls.lsGet("x"), null);
  assert.equal(ls.lsSet("x", "1"), false);
  assert.doesNotThrow(() => ls.lsRemove("x"));
  assert.deepEqual(ls.lsKeys(), []);
  const full = new MemoryStorage();
  full.setItem = () => {
    throw new Error("QuotaExceededError");
  };
  assert.equal(createLocalStorage(() => full).lsSet("x", "1"), false);
});
