import { test } from "node:test";
import assert from "node:assert/strict";
import {
  applyJournal,
  createPendingEdits,
  readJournal,
  recoverJournal,
  writeJournal,
} from "../../../../ui/app/editor/journal.js";

function memoryStorage() {
  const map = new Map();
  return {
    getItem: (k) => (map.has(k) ? map.get(k) : null),
    setItem: (k, v) => map.set(k, String(v)),
    removeItem: (k) => map.delete(k),
  };
}

const notebook = () => [
  { id: "s1", items: [{ id: "a", title: "A", content: "<p>old</p>", updatedAt: 100 }] },
  {
    id: "s2",
    structure: "grouped",
    groups: [{ id: "g", items: [{ id: "toString", title: "T", content: "x", updatedAt: 100 }] }],
  },
];

test("a journal entry goes into its note only when newer", () => {
  const cases = [
    ["newer content", { id: "a", title: "A", content: "<p>new</p>", updatedAt: 200 }, ["a"]],
    [
      "newer title in a group",
      { id: "toString", title: "T2", content: "x", updatedAt: 101 },
      ["toString"],
    ],
    ["as old as the note", { id: "a", title: "A", content: "<p>lost?</p>", updatedAt: 100 }, []],
    ["older than the note", { id: "a", title: "A", content: "<p>stale</p>", updatedAt: 50 }, []],
    ["a note that is gone", { id: "gone", title: "G", content: "g", updatedAt: 500 }, []],
  ];
  for (const [name, entry, want] of cases) {
    const sections = notebook();
    assert.deepEqual(applyJournal(sections, [entry]), want, name);
    const note = sections
      .flatMap((s) => s.items ?? s.groups.flatMap((g) => g.items))
      .find((n) => n.id === entry.id);
    if (want.length)
      assert.deepEqual(
        [note.title, note.content, note.updatedAt],
        [entry.title, entry.content, entry.updatedAt],
        name,
      );
    else if (note) assert.equal(note.updatedAt, 100, name);
  }
});

test("edits written at hide come back once at the next start, and a confirmed write leaves the list", async () => {
  const storage = memoryStorage();
  const pending = createPendingEdits();
  pending.note({ id: "a", title: "A", content: "<p>typed</p>", updatedAt: 300 });
  pending.note({ id: "b", title: "B", content: "<p>saved</p>", updatedAt: 300 });
  // The write that carried b finished; a's is still on its way when the page goes.
  pending.confirm(new Map([["b", 300]]));
  writeJournal(storage, "j", pending.list());
  assert.deepEqual(
    readJournal(storage, "j").map((e) => e.id),
    ["a"],
  );
  // A page that goes with nothing pending keeps the journal for the start that recovers it.
  writeJournal(storage, "j", []);
  assert.equal(readJournal(storage, "j").length, 1);

  const sections = notebook();
  let writes = 0;
  const persist = async () => (writes += 1);
  assert.deepEqual(await recoverJournal({ storage, key: "j", sections, persist }), ["a"]);
  assert.equal(sections[0].items[0].content, "<p>typed</p>");
  assert.equal(writes, 1);
  assert.equal(storage.getItem("j"), null);
  assert.deepEqual(await recoverJournal({ storage, key: "j", sections, persist }), []);
  assert.equal(writes, 1);
});

test("a recovery whose write fails keeps the journal; an unreadable one is ignored", async () => {
  const storage = memoryStorage();
  writeJournal(storage, "j", [{ id: "a", title: "A", content: "<p>n</p>", updatedAt: 900 }]);
  const failing = () => Promise.reject(new Error("device refused"));
  await assert.rejects(
    recoverJournal({ storage, key: "j", sections: notebook(), persist: failing }),
  );
  assert.equal(readJournal(storage, "j").length, 1);
  storage.setItem("j", "{not json");
  assert.deepEqual(readJournal(storage, "j"), []);
});
