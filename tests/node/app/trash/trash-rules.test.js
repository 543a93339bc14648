import { test } from "node:test";
import assert from "node:assert/strict";
import {
  findRecoverySection,
  purgeExpired,
  putBack,
  TRASH_RETENTION_MS,
} from "../../../../ui/app/trash/trash-rules.js";

const NOW = 1_800_000_000_000;

test("purge keeps an entry deleted exactly 30 days ago and drops one a millisecond older", () => {
  const entries = [
    { id: "fresh", deletedAt: NOW - 1000 },
    { id: "boundary", deletedAt: NOW - TRASH_RETENTION_MS },
    { id: "expired", deletedAt: NOW - TRASH_RETENTION_MS - 1 },
    { id: "no-time" },
    { id: "text-time", deletedAt: String(NOW) },
  ];
  assert.equal(TRASH_RETENTION_MS, 2_592_000_000);
  assert.deepEqual(
    purgeExpired(entries, NOW).map((e) => e.id),
    ["fresh", "boundary", "text-time"],
  );
});

const note = (id) => ({ id, title: id, content: "", images: [], createdAt: 1, updatedAt: 1 });
const flat = (id, items, extra = {}) => ({
  id,
  name: id,
  structure: "flat",
  type: "list",
  icon: "📚",
  sortOrder: 0,
  items,
  ...extra,
});
const grouped = (id, groups, extra = {}) => ({
  id,
  name: id,
  structure: "grouped",
  type: "list",
  icon: "📚",
  sortOrder: 0,
  groups,
  ...extra,
});
const group = (id, items, sortOrder = 0) => ({ id, name: id, icon: "📁", items, sortOrder });
const itemEntry = (payload, ctx) => ({
  id: "tr_x",
  type: "item",
  payload,
  groupId: null,
  index: -1,
  ...ctx,
});

/** Where each note id sits: "section/group" or "section" → ids in order. */
function layout(sections) {
  const out = {};
  for (const s of sections) {
    const key = s.recovery ? "♻️" : s.id;
    if (s.structure === "grouped") {
      for (const g of s.groups) out[`${key}/${g.name}`] = g.items.map((i) => i.id);
    } else {
      out[key] = s.items.map((i) => i.id);
    }
  }
  return out;
}

const noteCases = [
  {
    name: "home present: back at its recorded position",
    sections: () => [flat("s1", [note("a"), note("c")])],
    entry: itemEntry(note("b"), { sectionId: "s1", index: 1 }),
    expect: { s1: ["a", "b", "c"] },
  },
  {
    name: "recorded position past the end: appended",
    sections: () => [flat("s1", [note("a"), note("b"), note("c")])],
    entry: itemEntry(note("x"), { sectionId: "s1", index: 7 }),
    expect: { s1: ["a", "b", "c", "x"] },
  },
  {
    name: "home section deleted: into a new recovery section",
    sections: () => [flat("s2", [note("a")], { sortOrder: 4 })],
    entry: itemEntry(note("x"), { sectionId: "s1", index: 0 }),
    expect: { s2: ["a"], "♻️": ["x"] },
  },
  {
    name: "home group deleted: into the recovery section",
    sections: () => [grouped("s1", [group("g2", [note("a")])])],
    entry: itemEntry(note("x"), { sectionId: "s1", groupId: "g1", index: 0 }),
    expect: { "s1/g2": ["a"], "♻️": ["x"] },
  },
  {
    name: "flat home became grouped: recovery, not its general group",
    sections: () => [grouped("s1", [group("Genel", [note("a")])])],
    entry: itemEntry(note("x"), { sectionId: "s1", index: 0 }),
    expect: { "s1/Genel": ["a"], "♻️": ["x"] },
  },
  {
    name: "grouped home became flat: recovery",
    sections: () => [flat("s1", [note("a")])],
    entry: itemEntry(note("x"), { sectionId: "s1", groupId: "g1", index: 0 }),
    expect: { s1: ["a"], "♻️": ["x"] },
  },
  {
    name: "group present: back into the group",
    sections: () => [grouped("s1", [group("g1", [note("a")])])],
    entry: itemEntry(note("x"), { sectionId: "s1", groupId: "g1", index: 0 }),
    expect: { "s1/g1": ["x", "a"] },
  },
  {
    name: "existing recovery section is reused, found by its flag",
    sections: () => [flat("r", [note("a")], { name: "Başka ad", recovery: true })],
    entry: itemEntry(note("x"), { sectionId: null, index: -1 }),
    expect: { "♻️": ["a", "x"] },
  },
  {
    name: "grouped recovery section: into its first group on screen",
    sections: () => [
      grouped("r", [group("B", [note("b")], 1), group("A", [note("a")], 0)], { recovery: true }),
    ],
    entry: itemEntry(note("x"), { sectionId: "gone", index: 0 }),
    expect: { "♻️/B": ["b"], "♻️/A": ["x", "a"] },
  },
  {
    name: "grouped recovery section without groups: a general group takes it",
    sections: () => [grouped("r", [], { recovery: true })],
    entry: itemEntry(note("x"), { sectionId: "gone", index: 3 }),
    expect: { "♻️/Genel": ["x"] },
  },
];

for (const c of noteCases) {
  test(`note restore: ${c.name}`, () => {
    const sections = c.sections();
    assert.equal(putBack(sections, c.entry, NOW), true);
    assert.deepEqual(layout(sections), c.expect);
  });
}

test("the recovery section is created once with its fixed fields, after every other section", () => {
  const sections = [flat("s1", [], { sortOrder: 2 }), flat("s2", [], { sortOrder: 9 })];
  putBack(sections, itemEntry(note("x"), { sectionId: "gone" }), NOW);
  putBack(sections, itemEntry(note("y"), { sectionId: "gone" }), NOW);
  assert.equal(sections.filter((s) => s.recovery).length, 1);
  const { id, items, ...fields } = findRecoverySection(sections);
  assert.match(id, /^s_[0-9a-z]+_[0-9a-z]{6}$/);
  assert.deepEqual(
    items.map((i) => i.id),
    ["x", "y"],
  );
  assert.deepEqual(fields, {
    name: "Geri Yüklenenler",
    structure: "flat",
    type: "list",
    icon: "♻️",
    color: "#e8c34a",
    sortOrder: 10,
    hidden: false,
    recovery: true,
    createdAt: NOW,
    updatedAt: NOW,
  });
});

const groupEntry = (payload, sectionId) => ({
  id: "tr_g",
  type: "group",
  payload,
  sectionId,
  index: 0,
});

test("group restore into its grouped section goes to the end and keeps its own order", () => {
  const sections = [grouped("s1", [group("g1", [])])];
  const payload = { ...group("g0", [note("a")]), sortOrder: 0 };
  assert.equal(putBack(sections, groupEntry(payload, "s1"), NOW), true);
  assert.deepEqual(
    sections[0].groups.map((g) => [g.id, g.sortOrder]),
    [
      ["g1", 0],
      ["g0", 0],
    ],
  );
});

test("group restore into a section that became flat makes it grouped with a general group", () => {
  const sections = [flat("s1", [note("a"), note("b")])];
  assert.equal(putBack(sections, groupEntry(group("g1", [note("x")]), "s1"), NOW), true);
  const [s] = sections;
  assert.equal(s.structure, "grouped");
  assert.equal("items" in s, false);
  assert.deepEqual(
    s.groups.map((g) => [g.name, g.icon, g.sortOrder, g.items.map((i) => i.id)]),
    [
      ["Genel", "📁", 0, ["a", "b"]],
      ["g1", "📁", 0, ["x"]],
    ],
  );
  assert.match(s.groups[0].id, /^g_/);
  assert.equal(s.groups[0].createdAt, NOW);
});

test("group restore whose section is gone converts the recovery section, its notes into Genel", () => {
  const sections = [flat("r", [note("old")], { recovery: true })];
  assert.equal(putBack(sections, groupEntry(group("g1", [note("x")]), "gone"), NOW), true);
  assert.deepEqual(layout(sections), { "♻️/Genel": ["old"], "♻️/g1": ["x"] });
});

test("group restore into an empty flat section leaves no general group", () => {
  const sections = [flat("s1", [])];
  putBack(sections, groupEntry(group("g1", []), "s1"), NOW);
  assert.deepEqual(
    sections[0].groups.map((g) => g.id),
    ["g1"],
  );
});

test("section restore: appended after the largest order, shown, the stored copy untouched", () => {
  const sections = [flat("s1", [], { sortOrder: 3 })];
  const payload = flat("s9", [note("a")], { sortOrder: 0, hidden: true });
  const entry = { id: "tr_s", type: "section", payload, sectionId: "s9", index: -1 };
  assert.equal(putBack(sections, entry, NOW), true);
  assert.deepEqual([sections[1].id, sections[1].sortOrder, sections[1].hidden], ["s9", 4, false]);
  sections[1].items.push(note("later"));
  assert.equal(payload.items.length, 1, "the live record is a copy, not the entry's payload");
});

test("a deleted recovery section coming back beside a newer one is an ordinary section", () => {
  const sections = [flat("r2", [], { recovery: true })];
  const payload = flat("r1", [note("a")], { recovery: true });
  putBack(sections, { id: "tr", type: "section", payload, sectionId: "r1", index: -1 }, NOW);
  assert.deepEqual(
    sections.filter((s) => s.recovery).map((s) => s.id),
    ["r2"],
  );
});

test("a record that is there again is not restored twice", () => {
  const cases = [
    [[flat("s1", [])], { type: "section", payload: flat("s1", []), sectionId: "s1" }],
    [
      [grouped("s1", [group("g1", [])])],
      { type: "group", payload: group("g1", []), sectionId: "s1" },
    ],
  ];
  for (const [sections, entry] of cases) {
    const before = JSON.stringify(sections);
    assert.equal(putBack(sections, { id: "tr", index: -1, ...entry }, NOW), false, entry.type);
    assert.equal(JSON.stringify(sections), before);
  }
  // A note still there as it was deleted (the deletion not taken in yet) is marked restored, so
  // that the deletion coming from another device does not take it after all.
  const sections = [flat("s1", [note("a")])];
  const entry = itemEntry(note("a"), { sectionId: "s1", index: 0 });
  assert.equal(putBack(sections, { id: "tr", ...entry }, NOW), true);
  assert.deepEqual(
    sections[0].items.map((n) => [n.id, n.restoredAt, n.updatedAt]),
    [["a", NOW, NOW]],
  );
});

test("a restore never adds an id the notebook holds anywhere", () => {
  const ids = (sections) =>
    sections.flatMap((s) => [...(s.items ?? []), ...(s.groups ?? []).flatMap((g) => g.items)]);
  const edited = { ...note("n1"), content: "<p>edited elsewhere</p>" };
  const cases = [
    // [name, notebook, entry, put back?, notes after]
    [
      "a note restored on another device already lives in another section: it stays there",
      () => [flat("a", []), flat("b", [note("n1")])],
      { id: "t", type: "item", sectionId: "a", index: 0, payload: note("n1") },
      true,
      ["b/n1"],
    ],
    [
      "a note that lives on elsewhere with other content: the restored one gets a fresh id",
      () => [flat("a", []), flat("b", [edited])],
      { id: "t", type: "item", sectionId: "a", index: 0, payload: note("n1") },
      true,
      ["a/fresh", "b/n1"],
    ],
    [
      "a group whose note lives on elsewhere comes back without it",
      () => [grouped("g", []), flat("b", [note("n1")])],
      {
        id: "t",
        type: "group",
        sectionId: "g",
        payload: { id: "g1", name: "G", items: [note("n1"), note("n2")] },
      },
      true,
      ["g/n2", "b/n1"],
    ],
    [
      "ids named like object members",
      () => [flat("a", [note("toString")])],
      { id: "t", type: "item", sectionId: "a", index: 0, payload: note("__proto__") },
      true,
      ["a/__proto__", "a/toString"],
    ],
  ];
  for (const [name, notebook, entry, want, after] of cases) {
    const sections = notebook();
    assert.equal(putBack(sections, entry, NOW), want, name);
    const where = sections.flatMap((s) =>
      ids([s]).map((n) => `${s.id}/${n.id.startsWith("i_") ? "fresh" : n.id}`),
    );
    assert.deepEqual(where, after, name);
    const all = ids(sections).map((n) => n.id);
    assert.equal(new Set(all).size, all.length, `${name}: no id twice`);
  }
});
