import { test } from "node:test";
import assert from "node:assert/strict";
import {
  normalizeSections,
  noteCount,
  orderVisible,
  sectionsFromLegacy,
  storedSectionsList,
  toFlat,
  toGrouped,
} from "../../../../ui/app/rules/notes-rules.js";

test("normalisation repairs fields and removes nothing", () => {
  const list = [
    {
      id: "s_a",
      name: "A",
      structure: "flat",
      type: "grid",
      icon: "📚",
      sortOrder: 5,
      items: [{ id: "i1", title: null, content: 7 }],
    },
    {
      id: "s_b",
      name: "B",
      structure: "grouped",
      groups: [
        { id: "g1", name: "G" },
        { id: "g2", items: [{ id: "i2", title: "t", content: "c" }], sortOrder: 9 },
      ],
    },
    { id: "s_c", structure: "grouped", groups: "nope" },
    { id: "s_d", name: "D" },
    {
      id: "s_e",
      structure: "odd",
      type: "weird",
      icon: "",
      items: null,
      color: "#123456",
      hidden: true,
    },
  ];
  normalizeSections(list);
  assert.equal(list.length, 5);
  assert.deepEqual(list[0].items[0], { id: "i1", title: "Başlıksız", content: "" });
  assert.equal(list[0].sortOrder, 5);
  assert.equal(list[0].type, "grid");
  assert.deepEqual(
    list[1].groups.map((g) => [g.sortOrder, g.items.length]),
    [
      [0, 0],
      [9, 1],
    ],
  );
  assert.equal(list[1].sortOrder, 1);
  assert.equal(list[1].type, "list");
  assert.equal(list[1].icon, "📁");
  assert.deepEqual(list[2].groups, []);
  // A section stored without structure, type, icon and sortOrder at position 3.
  assert.deepEqual(
    {
      structure: list[3].structure,
      type: list[3].type,
      icon: list[3].icon,
      sortOrder: list[3].sortOrder,
      items: list[3].items,
    },
    { structure: "flat", type: "list", icon: "📁", sortOrder: 3, items: [] },
  );
  assert.equal(list[3].groups, undefined);
  // Unknown structure and type strings stay; readers treat them as flat / list.
  assert.equal(list[4].structure, "odd");
  assert.equal(list[4].type, "weird");
  assert.deepEqual(list[4].items, []);
  assert.equal(list[4].color, "#123456");
  assert.equal(list[4].hidden, true);
});

test("visible sections: hidden map, sortOrder, stable for equal orders", () => {
  const list = [
    { id: "a", sortOrder: 2 },
    { id: "b", sortOrder: 1 },
    { id: "c" },
    { id: "d", sortOrder: 1 },
    { id: "e", sortOrder: 0 },
  ];
  const cases = [
    [{}, ["c", "e", "b", "d", "a"]],
    [{ b: true, c: true }, ["e", "d", "a"]],
    [{ b: false }, ["c", "e", "b", "d", "a"]],
    [null, ["c", "e", "b", "d", "a"]],
  ];
  for (const [hidden, want] of cases) {
    assert.deepEqual(
      orderVisible(list, hidden).map((s) => s.id),
      want,
    );
  }
  assert.deepEqual(
    list.map((s) => s.id),
    ["a", "b", "c", "d", "e"],
    "stored order untouched",
  );
});

test("note count", () => {
  assert.equal(noteCount({ structure: "flat", items: [1, 2] }), 2);
  assert.equal(
    noteCount({ structure: "grouped", groups: [{ items: [1] }, { items: [1, 2, 3] }, {}] }),
    4,
  );
  assert.equal(noteCount({}), 0);
});

test("convert to grouped and back", () => {
  const empty = { id: "s", structure: "flat", items: [] };
  assert.equal(toGrouped(empty, 10), true);
  assert.deepEqual(empty, { id: "s", structure: "grouped", groups: [] });
  assert.equal(toGrouped(empty, 10), false, "already grouped");
  assert.equal(toFlat(empty), true);
  assert.deepEqual(empty, { id: "s", structure: "flat", items: [] });
  assert.equal(toFlat(empty), false, "already flat");

  const notes = [{ id: "i1" }, { id: "i2" }];
  const flat = { id: "s", structure: "flat", items: notes, updatedAt: 1 };
  toGrouped(flat, 10);
  assert.equal(flat.items, undefined);
  assert.equal(flat.groups.length, 1);
  const [general] = flat.groups;
  assert.match(general.id, /^g_/);
  assert.deepEqual(
    { ...general, id: "x" },
    {
      id: "x",
      name: "Genel",
      icon: "📁",
      items: notes,
      sortOrder: 0,
      createdAt: 10,
      updatedAt: 10,
    },
  );
  assert.equal(flat.updatedAt, 1, "container time unchanged");

  // Groups stored B, A with A's sortOrder lower: flat lists B's notes first.
  const grouped = {
    id: "s",
    structure: "grouped",
    groups: [
      { id: "B", sortOrder: 1, items: [{ id: "b1" }, { id: "b2" }] },
      { id: "A", sortOrder: 0, items: [{ id: "a1" }] },
    ],
  };
  toFlat(grouped);
  assert.deepEqual(
    grouped.items.map((i) => i.id),
    ["b1", "b2", "a1"],
  );
  assert.equal(grouped.groups, undefined);
});

test("sections built from courses and books", () => {
  const now = 1_700_000_000_000;
  const courses = {
    courses: [
      {
        id: "c1",
        name: "Matematik",
        createdAt: 5,
        topics: [
          {
            id: "t1",
            title: "Limit",
            content: "<p>x</p>",
            images: ["a"],
            createdAt: 6,
            updatedAt: 7,
          },
          {},
        ],
      },
      { id: "c2", topics: "bad" },
    ],
  };
  const books = { books: [{ title: "Roman", chapters: [{ content: "c" }] }] };
  const built = sectionsFromLegacy(courses, books, now);
  assert.deepEqual(
    built.map((s) => [s.name, s.type, s.icon, s.sortOrder, s.structure, s.hidden]),
    [
      ["Matematik", "list", "📚", 0, "flat", false],
      ["Ders", "list", "📚", 1, "flat", false],
      ["Roman", "grid", "✍️", 2, "flat", false],
    ],
  );
  for (const s of built) {
    assert.match(s.id, /^s_/);
    assert.equal(s.updatedAt, now);
    assert.equal("color" in s, false);
  }
  assert.notEqual(built[0].id, "c1");
  assert.equal(built[0].createdAt, 5);
  assert.equal(built[2].createdAt, now);
  assert.deepEqual(built[0].items[0], {
    id: "t1",
    title: "Limit",
    content: "<p>x</p>",
    images: ["a"],
    createdAt: 6,
    updatedAt: 7,
  });
  assert.equal(built[0].items[1].title, "Konu");
  assert.match(built[0].items[1].id, /^i_/);
  assert.deepEqual(built[0].items[1].images, []);
  assert.deepEqual(built[1].items, []);
  assert.deepEqual([built[2].items[0].title, built[2].items[0].content], ["Bölüm", "c"]);
  assert.deepEqual(sectionsFromLegacy(null, { books: "x" }, now), []);
});

test("only a record with a list under `sections` counts as stored", () => {
  const cases = [
    [{ sections: [] }, []],
    [{ sections: [{ id: "a" }] }, [{ id: "a" }]],
    [{ sections: "x" }, null],
    [[{ id: "a" }], null],
    [null, null],
    ["text", null],
  ];
  for (const [value, want] of cases)
    assert.deepEqual(storedSectionsList(value), want, JSON.stringify(value));
});
