import { test, beforeEach } from "node:test";
import assert from "node:assert/strict";
import {
  convertToFlat,
  convertToGrouped,
  findGroupById,
  getActiveItem,
  getActiveItems,
  migrateLegacyIfNeeded,
  notesState,
  onActiveSectionChanged,
  whenNotesComplete,
  persistSections,
  visibleSections,
} from "../../../../ui/app/state/notes.js";
import { settings } from "../../../../ui/app/state/settings.js";

// A device store in memory that records every write, in the shape of the storage facade.
function memoryStore(values = {}) {
  const data = new Map(Object.entries(values));
  const writes = [];
  const loads = [];
  const store = {
    writes,
    loads,
    data,
    async load(key) {
      loads.push(key);
      return data.has(key) ? structuredClone(data.get(key)) : null;
    },
    async openNotes() {
      if (!data.has("sections")) return { found: false };
      const value = structuredClone(data.get("sections"));
      if (!Array.isArray(value?.sections)) return { found: true, value };
      return { found: true, list: value.sections, first: 0, filled: Promise.resolve() };
    },
    async saveNotes(list) {
      writes.push("sections");
      data.set("sections", { sections: structuredClone(list) });
      return { ok: true, synced: true };
    },
  };
  return store;
}

beforeEach(() => {
  Object.assign(notesState, {
    sections: [],
    activeSectionId: null,
    activeGroupId: null,
    activeItemId: null,
  });
  settings.hiddenSections = {};
  globalThis.api = undefined;
});

test("a stored empty list starts empty and never looks at the older values", async () => {
  const store = memoryStore({ sections: { sections: [] }, courses: { courses: [{ name: "C" }] } });
  await migrateLegacyIfNeeded(store);
  assert.deepEqual(notesState.sections, []);
  assert.deepEqual(store.loads, []);
  assert.deepEqual(store.writes, []);
});

test("nothing stored at all: starts empty and writes nothing", async () => {
  const store = memoryStore();
  await migrateLegacyIfNeeded(store);
  assert.deepEqual(notesState.sections, []);
  assert.deepEqual(store.writes, []);
});

test("a loaded list is normalised in memory but not written", async () => {
  const store = memoryStore({
    sections: { sections: [{ id: "s1", items: [{ id: "i1", title: null }] }] },
  });
  await migrateLegacyIfNeeded(store);
  assert.equal(notesState.sections[0].items[0].title, "Başlıksız");
  assert.deepEqual(store.writes, []);
  await persistSections(store);
  assert.equal(store.data.get("sections").sections[0].items[0].title, "Başlıksız");
});

test("two courses and one book become three sections, written at once", async () => {
  const store = memoryStore({
    sections: { sections: "broken" },
    courses: { courses: [{ name: "A", topics: [{ id: "t1", title: "x" }] }, { name: "B" }] },
    books: { books: [{ title: "K" }] },
  });
  await migrateLegacyIfNeeded(store);
  assert.deepEqual(store.writes, ["sections"]);
  const written = store.data.get("sections").sections;
  assert.deepEqual(
    written.map((s) => [s.name, s.sortOrder, s.type, s.icon]),
    [
      ["A", 0, "list", "📚"],
      ["B", 1, "list", "📚"],
      ["K", 2, "grid", "✍️"],
    ],
  );
  assert.equal(written[0].items[0].id, "t1");
});

test("persistSections runs the hooks around one save of the whole list and passes a local failure on", async () => {
  const { onPersist } = await import("../../../../ui/app/state/notes.js");
  const order = [];
  onPersist({ before: () => order.push("snapshot"), after: () => order.push("indicator") });
  notesState.sections = [{ id: "s1" }];
  const store = memoryStore();
  const save = store.saveNotes;
  store.saveNotes = (list) => (order.push(`save:sections:${list.length}`), save(list));
  await persistSections(store);
  assert.deepEqual(order, ["snapshot", "save:sections:1", "indicator"]);
  store.saveNotes = async () => {
    throw new Error("QuotaExceededError");
  };
  await assert.rejects(persistSections(store), /Quota/);
  assert.equal(order.at(-1), "indicator");
});

test("lookups: visible order, active items, groups across sections", () => {
  notesState.sections = [
    { id: "a", sortOrder: 1, structure: "flat", items: [{ id: "i1" }] },
    { id: "b", sortOrder: 0, structure: "grouped", groups: [{ id: "g1", items: [{ id: "i2" }] }] },
    { id: "c", sortOrder: 0, structure: "flat", items: [] },
  ];
  settings.hiddenSections = { c: true };
  assert.deepEqual(
    visibleSections().map((s) => s.id),
    ["b", "a"],
  );
  notesState.activeSectionId = "b";
  assert.deepEqual(getActiveItems(), [], "grouped section without an active group");
  notesState.activeGroupId = "g1";
  notesState.activeItemId = "i2";
  assert.equal(getActiveItem().id, "i2");
  notesState.activeItemId = "i1";
  assert.equal(getActiveItem(), null, "only looked up among the active items");
  assert.equal(findGroupById("g1").id, "g1");
  assert.equal(findGroupById("nope"), null);
});

test("conversions write only when something changed", async () => {
  const store = memoryStore();
  globalThis.api = store;
  notesState.sections = [{ id: "a", structure: "flat", items: [{ id: "i1" }] }];
  await convertToGrouped("missing");
  await convertToGrouped("a", false);
  assert.deepEqual(store.writes, []);
  assert.equal(notesState.sections[0].structure, "grouped");
  await convertToGrouped("a");
  assert.deepEqual(store.writes, [], "already grouped");
  await convertToFlat("a");
  assert.deepEqual(store.writes, ["sections"]);
  assert.deepEqual(store.data.get("sections").sections[0].items, [{ id: "i1" }]);
});

test("notes from the backend: sections that arrive after the first one shown join the list", async () => {
  const redraws = [];
  onActiveSectionChanged(() => redraws.push(notesState.sections.map((x) => x.id)));
  const hidden = { id: "s1", items: [] };
  const late = { id: "s2", items: [{ id: "i2", title: "Geç" }] };
  let arrive;
  const api = {
    async openNotes({ fromBackend, current }) {
      if (!fromBackend) return { found: false };
      const filled = new Promise((r) => (arrive = r)).then(() => {
        current().push(late);
        return true;
      });
      return { found: true, list: [hidden], first: 0, filled };
    },
  };
  settings.hiddenSections = { s1: true };
  await migrateLegacyIfNeeded(api);
  assert.deepEqual(visibleSections(), [], "nothing shown yet");
  arrive();
  assert.equal(await whenNotesComplete(), true);
  assert.deepEqual(
    visibleSections().map((x) => x.id),
    ["s2"],
  );
  assert.deepEqual(redraws, [["s1", "s2"]], "the open view is drawn again: it opens s2");
});
