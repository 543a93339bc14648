// What the page hands over of its notes list: the notes that changed and, when anything else
// changed, the list's shape; and an update from the worker put into the page's list.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createPageTracker } from "../../../ui/cloud/sync/notes-tracker.js";

const list = () => [
  {
    id: "s1",
    name: "Ders",
    structure: "flat",
    items: [
      { id: "n1", title: "Bir", content: "<p>a</p>", images: [], updatedAt: 1 },
      { id: "n2", title: "İki", content: "<p>b</p>", images: [], updatedAt: 1 },
    ],
  },
  {
    id: "s2",
    name: "Kitap",
    structure: "grouped",
    groups: [{ id: "g1", name: "Genel", items: [{ id: "n3", title: "Üç", content: "" }] }],
  },
];

/** A tracker that has handed `l` over. */
function handedOver(l) {
  const tracker = createPageTracker();
  tracker.changes(l).commit();
  return tracker;
}

test("a list never handed over travels whole, then only what changed", () => {
  const l = list();
  const tracker = createPageTracker();
  const first = tracker.changes(l);
  assert.deepEqual(first.change, { whole: { sections: l } });
  first.commit();
  assert.equal(tracker.changes(l).change, null);
});

test("what travels for each kind of change", () => {
  const cases = [
    {
      name: "typing in a note: only its text",
      edit: (l) => (l[0].items[0].content += "!"),
      patches: [["n1", ["content"]]],
      shape: false,
    },
    {
      name: "an image list changed in place",
      edit: (l) => l[0].items[1].images.push("x"),
      patches: [["n2", ["images"]]],
      shape: false,
    },
    {
      name: "an image list replaced by an equal copy: nothing",
      edit: (l) => (l[0].items[1].images = [...l[0].items[1].images]),
      notes: [],
      shape: false,
    },
    {
      name: "a note's field removed",
      edit: (l) => delete l[0].items[0].updatedAt,
      notes: ["n1"],
      shape: false,
    },
    {
      name: "a nested value turned from a list into a record",
      edit: (l) => (l[0].items[0].images = {}),
      patches: [["n1", ["images"]]],
      shape: false,
    },
    {
      name: "a note added",
      edit: (l) => l[0].items.push({ id: "n4", title: "Dört", content: "" }),
      notes: ["n4"],
      shape: true,
    },
    {
      name: "a note moved into a group",
      edit: (l) => l[1].groups[0].items.push(l[0].items.pop()),
      notes: [],
      shape: true,
    },
    {
      name: "a note moved and stamped: its time and the shape",
      edit: (l) => {
        const note = l[0].items.shift();
        note.updatedAt = 2;
        l[1].groups[0].items.push(note);
      },
      patches: [["n1", ["updatedAt"]]],
      shape: true,
    },
    {
      name: "a note's field added: whole",
      edit: (l) => (l[0].items[0].pinned = true),
      notes: ["n1"],
      shape: false,
    },
    {
      name: "a note's id changed: whole",
      edit: (l) => (l[0].items[0].id = "n9"),
      notes: ["n9"],
      shape: true,
    },
    { name: "a section renamed", edit: (l) => (l[1].name = "Roman"), notes: [], shape: true },
    {
      name: "a group's field added",
      edit: (l) => (l[1].groups[0].sortOrder = 0),
      notes: [],
      shape: true,
    },
    { name: "sections reordered", edit: (l) => l.reverse(), notes: [], shape: true },
    {
      name: "a note replaced by a new object: handed over again",
      edit: (l) => (l[0].items[0] = { ...l[0].items[0] }),
      notes: ["n1"],
      shape: false,
    },
  ];
  for (const c of cases) {
    const l = list();
    const tracker = handedOver(l);
    c.edit(l);
    const { change, commit } = tracker.changes(l);
    assert.deepEqual(
      [
        change?.notes?.map(([id]) => id) ?? [],
        change?.patches?.map(([id, fields]) => [id, Object.keys(fields)]) ?? [],
        "shape" in (change ?? {}),
      ],
      [c.notes ?? [], c.patches ?? [], c.shape],
      c.name,
    );
    for (const [id, fields] of change?.patches ?? []) {
      const note = l
        .flatMap((x) => x.items ?? x.groups.flatMap((g) => g.items))
        .find((n) => n.id === id);
      for (const [key, value] of Object.entries(fields)) assert.equal(value, note[key], c.name);
    }
    if (change?.shape)
      assert.deepEqual(
        change.shape.map((s) => s.id),
        l.map((s) => s.id),
        c.name,
      );
    commit();
    assert.equal(tracker.changes(l).change, null, `${c.name}: handed over once`);
  }
});

test("a list with an id used twice travels whole", () => {
  const l = list();
  const tracker = handedOver(l);
  l[1].groups[0].items.push({ ...l[0].items[0] });
  assert.ok("whole" in tracker.changes(l).change);
});

test("an update from the worker keeps the page's own note objects it does not name", () => {
  const l = list();
  const tracker = handedOver(l);
  const changed = { ...l[0].items[1], content: "<p>başka cihazdan</p>", updatedAt: 5 };
  const shape = [
    { ...l[1], groups: [{ ...l[1].groups[0], items: ["n3", "n1"] }] },
    { ...l[0], items: ["n2"] },
  ];
  const next = tracker.apply(l, { shape, notes: [["n2", changed]] });
  assert.deepEqual(
    next.map((s) => s.id),
    ["s2", "s1"],
  );
  assert.equal(next[0].groups[0].items[1], l[0].items[0], "n1 is the page's own object");
  assert.equal(next[1].items[0], changed);
  assert.equal(tracker.changes(next).change, null, "the applied update counts as handed over");
  assert.equal(tracker.apply(l, { shape: [{ ...l[0], items: ["missing"] }], notes: [] }), null);
});

test("a section the worker adds at the end counts as handed over; a change in it travels alone", () => {
  const [first, late] = list();
  const l = [first];
  const tracker = createPageTracker();
  tracker.rememberList(l);
  l.push(late);
  tracker.rememberAdded(l, late);
  assert.equal(tracker.changes(l).change, null);
  late.groups[0].items[0].content = "<p>yeni</p>";
  const { change } = tracker.changes(l);
  assert.deepEqual([change.patches.map(([id]) => id), "shape" in change], [["n3"], false]);
});
