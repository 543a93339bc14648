// The merge of two devices' notes and trash, on a table of cases: each case starts from a base
// both devices agreed on, changes it on each side, and states the merged notes and trash.
import { test } from "node:test";
import assert from "node:assert/strict";
import { baseOf } from "../../../ui/cloud/merge/fingerprint.js";
import { mergeNotebooks } from "../../../ui/cloud/merge/merge-notebook.js";

const note = (id, content, updatedAt = 100, title = id) => ({
  id,
  title,
  content,
  images: [],
  createdAt: 1,
  updatedAt,
});
const flat = (id, items, sortOrder = 0) => ({
  id,
  name: id,
  structure: "flat",
  type: "list",
  icon: "📚",
  sortOrder,
  hidden: false,
  items,
  createdAt: 1,
  updatedAt: 1,
});
const group = (id, items, sortOrder = 0) => ({
  id,
  name: id,
  icon: "📁",
  items,
  sortOrder,
  createdAt: 1,
  updatedAt: 1,
});
const grouped = (id, groups, sortOrder = 0) => {
  const s = flat(id, undefined, sortOrder);
  delete s.items;
  return { ...s, structure: "grouped", groups };
};
const entry = (id, type, payload, deletedAt, ctx = {}) => ({
  id,
  type,
  deletedAt,
  payload,
  sectionId: ctx.sectionId ?? null,
  sectionName: "",
  sectionIcon: "📁",
  groupId: ctx.groupId ?? null,
  groupName: "",
  index: ctx.index ?? -1,
});

/** "s1[n1=a, n2=b]" for a flat section, "s1{g1[n1=a]}" for a grouped one. */
const notesOutline = (items) => items.map((n) => `${n.title}=${n.content}`).join(", ");
const outline = (sections) =>
  sections.map((s) =>
    s.structure === "grouped"
      ? `${s.name}{${s.groups.map((g) => `${g.name}[${notesOutline(g.items)}]`).join(" ")}}`
      : `${s.name}[${notesOutline(s.items)}]`,
  );
const trashOutline = (entries) =>
  entries.map((e) =>
    e.type === "item"
      ? `${e.type}:${e.payload.title}=${e.payload.content}`
      : `${e.type}:${outline([e.type === "group" ? grouped("·", [e.payload]) : e.payload])[0]}`,
  );

const common = () => [flat("s1", [note("n1", "a"), note("n2", "b")]), flat("s2", [], 1)];

const cases = [
  {
    name: "edit on one side only: that side's version, no copy",
    local: (s) => (s[0].items[0] = note("n1", "a2", 200)),
    notes: ["s1[n1=a2, n2=b]", "s2[]"],
  },
  {
    name: "edit/edit of one note: the later body wins, the other stays as a conflict copy beside it",
    local: (s) => (s[0].items[0] = note("n1", "mine", 300)),
    remote: (s) => (s[0].items[0] = note("n1", "theirs", 200)),
    notes: ["s1[n1=mine, n1 (çakışma)=theirs, n2=b]", "s2[]"],
  },
  {
    name: "a rename on one side and typing on the other: both kept, no copy",
    local: (s) => (s[0].items[0] = note("n1", "a", 300, "Yeni ad")),
    remote: (s) => (s[0].items[0] = note("n1", "typed", 200)),
    notes: ["s1[Yeni ad=typed, n2=b]", "s2[]"],
  },
  {
    name: "edit/delete, the edit after the deletion: the note stays in place, its trash entry goes",
    local: (s) => (s[0].items[0] = note("n1", "edited late", 300)),
    remote: (s, t) => {
      t.push(entry("t1", "item", s[0].items[0], 200, { sectionId: "s1", index: 0 }));
      s[0].items.splice(0, 1);
    },
    notes: ["s1[n1=edited late, n2=b]", "s2[]"],
    trash: [],
  },
  {
    name: "edit/delete, the edit before the deletion: deleted, the edit kept in the trash entry",
    local: (s) => (s[0].items[0] = note("n1", "edited early", 150)),
    remote: (s, t) => {
      t.push(entry("t1", "item", s[0].items[0], 200, { sectionId: "s1", index: 0 }));
      s[0].items.splice(0, 1);
    },
    notes: ["s1[n2=b]", "s2[]"],
    trash: ["item:n1=edited early"],
  },
  {
    name: "typed then deleted here, renamed later there: back with both the title and the text",
    local: (s, t) => {
      t.push(entry("t1", "item", note("n1", "typed", 150), 200, { sectionId: "s1", index: 0 }));
      s[0].items.splice(0, 1);
    },
    remote: (s) => (s[0].items[0] = note("n1", "a", 300, "Yeni ad")),
    notes: ["s1[Yeni ad=typed, n2=b]", "s2[]"],
    trash: [],
  },
  {
    name: "renamed then deleted there, typed later here: back with both the title and the text",
    remote: (s, t) => {
      const renamed = note("n1", "a", 150, "Yeni ad");
      t.push(entry("t1", "item", renamed, 200, { sectionId: "s1", index: 0 }));
      s[0].items.splice(0, 1);
    },
    local: (s) => (s[0].items[0] = note("n1", "typed", 300)),
    notes: ["s1[Yeni ad=typed, n2=b]", "s2[]"],
    trash: [],
  },
  {
    name: "typed then deleted here, typed later there: the later text, the deleted one as a copy",
    local: (s, t) => {
      t.push(entry("t1", "item", note("n1", "mine", 150), 200, { sectionId: "s1", index: 0 }));
      s[0].items.splice(0, 1);
    },
    remote: (s) => (s[0].items[0] = note("n1", "theirs", 300)),
    notes: ["s1[n1=theirs, n1 (çakışma)=mine, n2=b]", "s2[]"],
    trash: [],
  },
  {
    name: "moved there after the deletion here: back in its new place with the deleted side's text",
    local: (s, t) => {
      t.push(entry("t1", "item", note("n1", "typed", 150), 200, { sectionId: "s1", index: 0 }));
      s[0].items.splice(0, 1);
    },
    remote: (s) =>
      s[1].items.push(...s[0].items.splice(0, 1).map((n) => ({ ...n, updatedAt: 300 }))),
    notes: ["s1[n2=b]", "s2[n1=typed]"],
    trash: [],
  },
  {
    name: "an older version brought back here (a restore): it wins, the newer one stays as a copy",
    base: () => [flat("s1", [note("n1", "newer", 200), note("n2", "b")]), flat("s2", [], 1)],
    local: (s) => (s[0].items[0] = note("n1", "older", 100)),
    // The other side moved it meanwhile: still, its text is the newer one.
    remote: (s) => s[1].items.push({ ...s[0].items.shift(), updatedAt: 250 }),
    notes: ["s1[n2=b]", "s2[n1=older, n1 (çakışma)=newer]"],
  },
  {
    name: "a group kept after all, its entry holding a newer title of a note living on: kept",
    base: () => [grouped("s1", [group("g1", [note("n1", "a")])]), flat("s2", [], 1)],
    local: (s, t) => {
      const renamed = note("n1", "a", 200, "T2");
      t.push(entry("t1", "group", group("g1", [renamed]), 300, { sectionId: "s1" }));
      s[0].groups = [];
      // Then an older version of it came back from another entry of the trash.
      s[1].items.push(note("n1", "old", 50, "old"));
    },
    remote: (s) => s[0].groups[0].items.push(note("n3", "new", 400)),
    notes: ["s1{g1[n3=new]}", "s2[T2=old, n1 (çakışma)=a, old (çakışma)=old]"],
    trash: [],
  },
  {
    name: "a note held twice here: one stays where its newest edit is, an unchanged copy goes",
    local: (s) => s[1].items.push(note("n1", "a2", 400)),
    notes: ["s1[n2=b]", "s2[n1=a2]"],
  },
  {
    name: "a note held twice here, both copies edited: the newer keeps the id, the other is a copy",
    local: (s) => {
      s[0].items[0] = note("n1", "older edit", 300);
      s[1].items.push(note("n1", "newer edit", 400));
    },
    notes: ["s1[n1 (çakışma)=older edit, n2=b]", "s2[n1=newer edit]"],
  },
  {
    name: "unchanged on one side, deleted on the other: stays deleted",
    remote: (s, t) => {
      t.push(entry("t1", "item", s[0].items[1], 200, { sectionId: "s1", index: 1 }));
      s[0].items.splice(1, 1);
    },
    notes: ["s1[n1=a]", "s2[]"],
    trash: ["item:n2=b"],
  },
  {
    name: "create/create: notes made on both sides are kept, each after its predecessor",
    local: (s) => s[0].items.push(note("n3", "mine")),
    remote: (s) => s[0].items.splice(1, 0, note("n4", "theirs")),
    notes: ["s1[n1=a, n4=theirs, n2=b, n3=mine]", "s2[]"],
  },
  {
    name: "a note created on the other device while this one was offline arrives",
    remote: (s) => s[1].items.push(note("n5", "new")),
    notes: ["s1[n1=a, n2=b]", "s2[n5=new]"],
  },
  {
    name: "moved to another section on one side, edited on the other: moved and edited",
    local: (s) => s[1].items.push(s[0].items.shift()),
    remote: (s) => (s[0].items[0] = note("n1", "edited", 200)),
    notes: ["s1[n2=b]", "s2[n1=edited]"],
  },
  {
    name: "made grouped on one side, edited and added to on the other: all in the general group",
    local: (s) => (s[0] = grouped("s1", [group("Genel", s[0].items)])),
    remote: (s) => {
      s[0].items[1] = note("n2", "b2", 200);
      s[0].items.push(note("n3", "c"));
    },
    notes: ["s1{Genel[n1=a, n2=b2, n3=c]}", "s2[]"],
  },
  {
    name: "made flat on one side, a note added to a group on the other: it joins the items",
    base: () => [
      grouped("s1", [group("g1", [note("n1", "a")]), group("g2", [note("n2", "b")], 1)]),
    ],
    local: (s) => (s[0] = flat("s1", [...s[0].groups[0].items, ...s[0].groups[1].items])),
    remote: (s) => s[0].groups[1].items.push(note("n3", "c")),
    notes: ["s1[n1=a, n2=b, n3=c]"],
  },
  {
    name: "a section deleted on one side and given a new note on the other: kept whole",
    local: (s) => s[1].items.push(note("n6", "late")),
    remote: (s, t) => {
      t.push(entry("t2", "section", s[1], 200, { sectionId: "s2" }));
      s.splice(1, 1);
    },
    notes: ["s1[n1=a, n2=b]", "s2[n6=late]"],
    trash: [],
  },
  {
    name: "a section deleted after the other side edited a note in it: deleted, the edit in the trash",
    local: (s) => (s[0].items[0] = note("n1", "early", 150)),
    remote: (s, t) => {
      t.push(entry("t2", "section", s[0], 200, { sectionId: "s1" }));
      s.splice(0, 1);
    },
    notes: ["s2[]"],
    trash: ["section:s1[n1=early, n2=b]"],
  },
  {
    name: "a group deleted on one side, a note in it edited later on the other: the group stays",
    base: () => [
      grouped("s1", [group("g1", [note("n1", "a")]), group("g2", [note("n2", "b")], 1)]),
    ],
    local: (s, t) => {
      t.push(entry("t3", "group", s[0].groups[1], 200, { sectionId: "s1", index: 1 }));
      s[0].groups.splice(1, 1);
    },
    remote: (s) => (s[0].groups[1].items[0] = note("n2", "b late", 300)),
    notes: ["s1{g1[n1=a] g2[n2=b late]}"],
    trash: [],
  },
  {
    name: "restored on one side: back in the notes, out of both trashes",
    base: () => [flat("s1", [note("n1", "a")])],
    baseTrash: () => [entry("t1", "item", note("n2", "b"), 50, { sectionId: "s1", index: 1 })],
    local: (s, t) => s[0].items.push(t.pop().payload),
    notes: ["s1[n1=a, n2=b]"],
    trash: [],
  },
  {
    name: "restored on one side, its entry changed on the other: both versions stay in the notes",
    base: () => [flat("s1", [note("n1", "a")])],
    baseTrash: () => [entry("t1", "item", note("n2", "b"), 50, { sectionId: "s1", index: 1 })],
    local: (s, t) => s[0].items.push(t.pop().payload),
    remote: (s, t) =>
      (t[0] = { ...t[0], payload: note("n2", "b, edited before the deletion", 40) }),
    notes: ["s1[n1=a, n2=b, n2 (çakışma)=b, edited before the deletion]"],
    trash: [],
  },
  {
    name: "a trash entry made on each side: both kept, newest first",
    remote: (s, t) => {
      t.push(entry("t1", "item", s[0].items[0], 200));
      s[0].items.splice(0, 1);
    },
    local: (s, t) => {
      t.push(entry("t2", "item", s[0].items[1], 300));
      s[0].items.splice(1, 1);
    },
    notes: ["s1[]", "s2[]"],
    trash: ["item:n2=b", "item:n1=a"],
  },
  {
    name: "sections from both sides ordered by sortOrder, then id",
    local: (s) => s.push(flat("s4", [], 1)),
    remote: (s) => s.push(flat("s3", [], 1), flat("s0", [], 5)),
    notes: ["s1[n1=a, n2=b]", "s2[]", "s3[]", "s4[]", "s0[]"],
  },
];

let serial = 0;
const newId = (prefix) => `${prefix}_new${++serial}`;

for (const c of cases) {
  test(`merge: ${c.name}`, () => {
    const start = c.base?.() ?? common();
    const startTrash = c.baseTrash?.() ?? [];
    const base = baseOf(start, startTrash);
    const side = (change) => {
      const sections = structuredClone(start);
      const trash = structuredClone(startTrash);
      change?.(sections, trash);
      return { sections, trash };
    };
    const local = side(c.local);
    const remote = side(c.remote);
    const before = JSON.stringify([local, remote]);
    const merged = mergeNotebooks({
      local: local.sections,
      remote: remote.sections,
      localTrash: local.trash,
      remoteTrash: remote.trash,
      base,
      now: 999,
      newId,
    });
    assert.deepEqual(outline(merged.sections), c.notes);
    if (c.trash) assert.deepEqual(trashOutline(merged.trash), c.trash);
    assert.equal(JSON.stringify([local, remote]), before, "the inputs stay as they were");
  });
}

test("merge without a base: equal notes are one, differing ones keep both versions", () => {
  const local = [flat("s1", [note("n1", "a"), note("n2", "mine", 300)])];
  const remote = [flat("s1", [note("n1", "a"), note("n2", "theirs", 200), note("n3", "c")])];
  const merged = mergeNotebooks({ local, remote, newId });
  assert.deepEqual(outline(merged.sections), ["s1[n1=a, n2=mine, n2 (çakışma)=theirs, n3=c]"]);
});

test("a conflict copy keeps the losing version's fields with a new id and the marked title", () => {
  const start = [flat("s1", [note("n1", "a")])];
  const merged = mergeNotebooks({
    local: [flat("s1", [note("n1", "mine", 200, "Plan")])],
    remote: [flat("s1", [note("n1", "theirs", 300, "Plan")])],
    base: baseOf(start, []),
    newId: () => "i_copy",
  });
  const [winner, copy] = merged.sections[0].items;
  assert.deepEqual(winner, note("n1", "theirs", 300, "Plan"));
  assert.deepEqual(copy, {
    ...note("n1", "mine", 200, "Plan"),
    id: "i_copy",
    title: "Plan (çakışma)",
  });
  assert.deepEqual(merged.report, { copies: 1, kept: 0, deleted: 0 });
});

test("a note whose place is gone on both sides goes to the recovery section", () => {
  const start = [flat("s1", [note("n1", "a")]), flat("s2", [], 1), flat("s3", [], 2)];
  const base = baseOf(start, []);
  // Each side moved n1 into a section that the other side deleted after that move.
  const local = [flat("s1", []), flat("s2", [note("n1", "a", 400)], 1)];
  const remote = [flat("s1", []), flat("s3", [note("n1", "a", 300)], 2)];
  const merged = mergeNotebooks({
    local,
    remote,
    base,
    localTrash: [entry("t3", "section", start[2], 600)],
    remoteTrash: [entry("t2", "section", start[1], 500)],
    newId: () => "s_rec",
    now: 5,
  });
  assert.deepEqual(
    merged.sections.map((s) => [
      s.id,
      s.name,
      s.recovery ?? false,
      s.sortOrder,
      s.items.map((n) => n.id),
    ]),
    [
      ["s1", "s1", false, 0, []],
      ["s_rec", "Geri Yüklenenler", true, 1, ["n1"]],
    ],
  );
  assert.deepEqual(
    merged.trash.map((e) => e.id),
    ["t3", "t2"],
  );
});

test("ids named like object members are data: edits, deletions and a stored base", () => {
  for (const id of ["toString", "constructor", "__proto__", "hasOwnProperty"]) {
    const start = [flat(id, [note(id, "a"), note("n2", "b")]), flat("s2", [], 1)];
    // The base as the device keeps it: written out and read back.
    const base = JSON.parse(JSON.stringify(baseOf(start, [])));
    const local = structuredClone(start);
    const remote = structuredClone(start);
    local[0].items[0] = note(id, "mine", 300);
    remote[0].items[0] = note(id, "theirs", 200);
    remote[0].items.splice(1, 1);
    const removed = entry("t1", "item", start[0].items[1], 250, { sectionId: id, index: 1 });
    const merged = mergeNotebooks({
      local,
      remote,
      base,
      remoteTrash: [removed],
      now: 999,
      newId,
    });
    assert.deepEqual(outline(merged.sections), [
      `${id}[${id}=mine, ${id} (çakışma)=theirs]`,
      "s2[]",
    ]);
    assert.deepEqual(trashOutline(merged.trash), ["item:n2=b"], id);
    assert.equal(Object.getPrototypeOf(merged.sections[0].items[0]), Object.prototype, id);

    // Made on one side after the base: a new note, not one the other side deleted.
    const fresh = [flat("s1", [note("n1", "a")])];
    const mine = [flat("s1", [note("n1", "a"), note(id, "new", 300)])];
    const freshBase = JSON.parse(JSON.stringify(baseOf(fresh, [])));
    const again = mergeNotebooks({ local: mine, remote: fresh, base: freshBase, now: 999, newId });
    assert.deepEqual(outline(again.sections), [`s1[n1=a, ${id}=new]`], id);
  }
});
