import { test } from "node:test";
import assert from "node:assert/strict";
import {
  barHiddenAfter,
  chapterLabel,
  chapterTitle,
  isBlankMarkup,
  readerBook,
  readingProgress,
} from "../../../../ui/app/reader/reader-rules.js";

const n = (id, title = id) => ({ id, title, content: "" });

test("a flat section's book: its notes in list order under its icon and name", () => {
  const section = { name: "Dersler", icon: "📚", type: "list", items: [n("b"), n("a")] };
  const book = readerBook(section);
  assert.equal(book.heading, "📚 Dersler");
  assert.equal(book.grid, false);
  assert.deepEqual(
    book.notes.map((x) => x.id),
    ["b", "a"],
  );
});

test("a group's book: the group's notes, titled group — section, the section's icon or 📁", () => {
  const group = { name: "Roman", items: [n("x")] };
  const section = { name: "Kitaplar", type: "grid", structure: "grouped", groups: [group] };
  const book = readerBook(section, group);
  assert.deepEqual(
    [book.heading, book.grid, book.notes.map((x) => x.id)],
    ["📁 Roman — Kitaplar", true, ["x"]],
  );
});

test("a grouped section read whole: its groups' notes in the order the groups are shown", () => {
  const section = {
    name: "K",
    icon: "✍️",
    structure: "grouped",
    groups: [
      { sortOrder: 2, items: [n("c1")] },
      { sortOrder: 0, items: [n("a1"), n("a2")] },
      { sortOrder: 1 },
    ],
  };
  assert.deepEqual(
    readerBook(section).notes.map((x) => x.id),
    ["a1", "a2", "c1"],
  );
});

test("a missing notes list reads as an empty book", () => {
  assert.deepEqual(readerBook({ name: "Boş", structure: "flat" }).notes, []);
});

test("chapter labels and titles", () => {
  assert.deepEqual(
    [
      chapterLabel(1, true),
      chapterLabel(12, false),
      chapterTitle(n("i", "")),
      chapterTitle(n("i", "T")),
    ],
    ["Bölüm 1", "Öğe 12", "Başlıksız", "T"],
  );
});

const blankCases = [
  ["", true],
  ["<p></p>", true],
  ["<p><br></p>", true],
  ["<p>&nbsp; </p>\n<div> </div>", true],
  ["<p>söz</p>", false],
  ['<p><img src="data:image/png;base64,AA"></p>', false],
  ["<hr>", false],
];

for (const [html, blank] of blankCases) {
  test(`blank chapter body: ${JSON.stringify(html)} → ${blank}`, () => {
    assert.equal(isBlankMarkup(html), blank);
  });
}

const progressCases = [
  ["a book shorter than the window", [0, 500, 800], 100],
  ["exactly the window's height", [0, 800, 800], 100],
  ["at the top", [0, 5000, 1000], 0],
  ["half way", [2000, 5000, 1000], 50],
  ["rounded", [1, 1000, 700], 0],
  ["rounded up", [2, 1000, 700], 1],
  ["at the end", [4000, 5000, 1000], 100],
  ["overscrolled", [4100, 5000, 1000], 100],
  ["negative position", [-20, 5000, 1000], 0],
];

for (const [name, [top, height, visible], percent] of progressCases) {
  test(`reading progress: ${name}`, () => {
    assert.equal(readingProgress(top, height, visible), percent);
  });
}

/** Scroll positions one per frame; whether the top bar is hidden after each. */
function barAfterFrames(positions) {
  let last = 0;
  let hidden = false;
  return positions.map((top) => {
    hidden = barHiddenAfter(last, top, hidden);
    last = top;
    return hidden;
  });
}

test("slow scrolling (8 px or less a frame) never hides the top bar", () => {
  const frames = Array.from({ length: 40 }, (_, i) => (i + 1) * 8);
  assert.ok(barAfterFrames(frames).every((hidden) => !hidden));
});

test("a flick down past 72 px hides the bar, a flick up shows it, small moves keep it", () => {
  assert.deepEqual(barAfterFrames([40, 300, 305, 297, 280]), [false, true, true, true, false]);
});

test("a fast move down that stays above 72 px does not hide the bar", () => {
  assert.deepEqual(barAfterFrames([60, 72]), [false, false]);
});
