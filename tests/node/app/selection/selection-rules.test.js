import { test } from "node:test";
import assert from "node:assert/strict";
import {
  clickSelection,
  moveNotes,
  moveTargets,
  pickNotes,
  preselectedTarget,
  selectedNotesMarkdown,
  selectionCountText,
} from "../../../../ui/app/selection/selection-rules.js";

const ROWS = ["r0", "r1", "r2", "r3", "r4", "r5", "r6"];

/** Runs clicks `[index, shift]` from an empty selection; the selected rows' positions, sorted. */
function afterClicks(clicks) {
  let state = { selected: new Set(), lastIndex: -1 };
  for (const [index, shift] of clicks) {
    state = clickSelection(state.selected, ROWS, index, shift, state.lastIndex);
  }
  return {
    rows: [...state.selected].map((id) => ROWS.indexOf(id)).sort((a, b) => a - b),
    last: state.lastIndex,
  };
}

const clickCases = [
  ["a click selects one row", [[2, false]], [2], 2],
  [
    "a second click deselects it and is still remembered",
    [
      [2, false],
      [2, false],
    ],
    [],
    2,
  ],
  [
    "Shift after a click selects the range, both ends included",
    [
      [2, false],
      [5, true],
    ],
    [2, 3, 4, 5],
    5,
  ],
  [
    "a range upwards",
    [
      [5, false],
      [2, true],
    ],
    [2, 3, 4, 5],
    2,
  ],
  [
    "a range from a deselected row selects it again, deselecting nothing",
    [
      [1, false],
      [1, false],
      [3, true],
    ],
    [1, 2, 3],
    3,
  ],
  [
    "Shift on row 3 after 2…5 selects 3…5 again without deselecting 2",
    [
      [2, false],
      [5, true],
      [3, true],
    ],
    [2, 3, 4, 5],
    3,
  ],
  ["Shift without an earlier click toggles the row", [[4, true]], [4], 4],
  [
    "separate clicks add up",
    [
      [0, false],
      [6, false],
    ],
    [0, 6],
    6,
  ],
];

for (const [name, clicks, rows, last] of clickCases) {
  test(`selection: ${name}`, () => {
    assert.deepEqual(afterClicks(clicks), { rows, last });
  });
}

test("a remembered position past the rows on screen still selects up to the last row", () => {
  const next = clickSelection(new Set(), ["a", "b", "c"], 1, true, 9);
  assert.deepEqual([...next.selected].sort(), ["b", "c"]);
});

test("picked notes come in list order with their positions; unknown ids are ignored", () => {
  const items = ["a", "b", "c", "d"].map((id) => ({ id }));
  const picked = pickNotes(items, new Set(["d", "gone", "b"]));
  assert.deepEqual(
    picked.map((p) => [p.note.id, p.index]),
    [
      ["b", 1],
      ["d", 3],
    ],
  );
});

test("the count reads 'Not seç' for none and the number otherwise", () => {
  assert.deepEqual(
    [0, 1, 1250].map((n) => selectionCountText(n, (v) => v.toLocaleString("tr-TR"))),
    ["Not seç", "1 not seçildi", "1.250 not seçildi"],
  );
});

const sections = [
  { id: "s1", name: "Dersler", icon: "📚", structure: "flat", items: [] },
  {
    id: "s2",
    name: "Kitaplar",
    icon: "",
    structure: "grouped",
    groups: [
      { id: "gB", name: "Roman", icon: "📕", sortOrder: 1 },
      { id: "gA", name: "Şiir", sortOrder: 0 },
    ],
  },
  { id: "s3", name: "Gizli", icon: "🔒", structure: "flat", hidden: true, items: [] },
  { id: "s4", name: "Geri Yüklenenler", icon: "♻️", structure: "flat", recovery: true },
];

test("move targets: every flat section and every group in stored order, labelled", () => {
  assert.deepEqual(moveTargets(sections), [
    { sectionId: "s1", groupId: null, label: "📚 Dersler" },
    { sectionId: "s2", groupId: "gB", label: "📁 Kitaplar › 📕 Roman" },
    { sectionId: "s2", groupId: "gA", label: "📁 Kitaplar › 📁 Şiir" },
    { sectionId: "s3", groupId: null, label: "🔒 Gizli" },
    { sectionId: "s4", groupId: null, label: "♻️ Geri Yüklenenler" },
  ]);
});

test("the preselected target is the first that is not the list on screen", () => {
  const targets = moveTargets(sections);
  assert.deepEqual(
    [
      preselectedTarget(targets, "s1", null),
      preselectedTarget(targets, "s2", "gB"),
      preselectedTarget(targets, "s3", undefined),
      preselectedTarget(targets, "elsewhere", null),
      preselectedTarget(targets.slice(0, 1), "s1", null),
    ],
    [1, 0, 0, 0, 0],
  );
});

test("moving notes at positions 1, 3 and 5 appends them as 5, 3, 1 with a new update time", () => {
  const source = [0, 1, 2, 3, 4, 5, 6].map((n) => ({ id: `n${n}`, updatedAt: 1 }));
  const destination = [{ id: "d0", updatedAt: 1 }];
  const picked = pickNotes(source, new Set(["n1", "n3", "n5"]));
  assert.equal(moveNotes(source, picked, destination, 99), 3);
  assert.deepEqual(
    source.map((n) => n.id),
    ["n0", "n2", "n4", "n6"],
  );
  assert.deepEqual(
    destination.map((n) => [n.id, n.updatedAt]),
    [
      ["d0", 1],
      ["n5", 99],
      ["n3", 99],
      ["n1", 99],
    ],
  );
});

test("moving into the list on screen moves nothing", () => {
  const list = [
    { id: "a", updatedAt: 1 },
    { id: "b", updatedAt: 1 },
  ];
  assert.equal(moveNotes(list, pickNotes(list, new Set(["a"])), list, 99), 0);
  assert.deepEqual(list, [
    { id: "a", updatedAt: 1 },
    { id: "b", updatedAt: 1 },
  ]);
});

test("the export joins heading and body of each note with a rule between them", () => {
  const notes = [
    { title: "Bir", content: "<p>x</p>" },
    { title: "", content: "<p>y</p>" },
  ];
  const md = selectedNotesMarkdown(notes, (html) => html.replace(/<\/?p>/g, ""));
  assert.equal(md, "# Bir\n\nx\n\n---\n\n# Başlıksız\n\ny");
});
