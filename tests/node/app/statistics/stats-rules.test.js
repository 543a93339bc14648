import { test } from "node:test";
import assert from "node:assert/strict";
import {
  countImages,
  countStats,
  lastEditedLine,
  prepareStats,
  statCards,
} from "../../../../ui/app/statistics/stats-rules.js";

/** Every figure, counted to the end. */
const computeStats = (sections, hiddenSections) => {
  const stats = {};
  const steps = countStats(sections, hiddenSections, stats);
  while (!steps.next().done) continue;
  return stats;
};
const note = (content, updatedAt = 1) => ({ id: "n", title: "t", content, updatedAt });
const words = (n) => Array.from({ length: n }, (_, i) => `k${i}`).join(" ");

// Two sections, the second hidden and grouped; notes in hidden sections count too.
const notebook = [
  {
    id: "s1",
    structure: "flat",
    items: [
      note("<p>Bir iki üç</p>", Date.UTC(2025, 0, 2, 9, 30)),
      note('<p>A<img src="a.png"><IMG SRC="b.png"/></p><imgx><img>', 5),
      note("", Date.UTC(2025, 5, 1, 12, 0)),
    ],
  },
  {
    id: "s2",
    structure: "grouped",
    groups: [
      { id: "g1", items: [note("<h2>Şık</h2><p>çay &amp; kahve</p>")] },
      { id: "g2", items: [] },
    ],
  },
];

test("figures over every section, hidden ones included", () => {
  assert.deepEqual(computeStats(notebook, { s2: true, gone: true, s1: false }), {
    sections: 2,
    hidden: 1,
    groups: 2,
    notes: 4,
    words: 3 + 1 + 0 + 4,
    characters: "Bir iki üç".length + "A".length + 0 + "Şık çay & kahve".length,
    images: 3,
    lastEdited: Date.UTC(2025, 5, 1, 12, 0),
    counting: false,
  });
});

test("an empty notebook and malformed records count as nothing", () => {
  const empty = computeStats([], {});
  assert.deepEqual([empty.sections, empty.notes, empty.words, empty.lastEdited], [0, 0, 0, null]);
  const odd = computeStats(
    [null, { id: "x", items: [null, { content: 7, updatedAt: "x" }] }],
    null,
  );
  assert.deepEqual([odd.sections, odd.notes, odd.images, odd.lastEdited], [1, 1, 0, null]);
  assert.equal(computeStats([{ items: [note("", 1e300)] }]).lastEdited, null, "not a time");
});

test("images: '<img' as a whole tag name in any case", () => {
  const cases = [
    ["", 0],
    ["<img>", 1],
    ['<IMG src="x">', 1],
    ["<img/>", 1],
    ["<img\nsrc=x>", 1],
    ["<imgx><image>", 0],
    ["<img", 1],
    ["&lt;img&gt;", 0],
    ['<img src="1"><p><Img src="2"></p>', 2],
  ];
  for (const [content, expected] of cases) assert.equal(countImages(content), expected, content);
});

test("cards in order, grouped digits, reading time at least one minute", () => {
  const stats = {
    sections: 2,
    hidden: 1,
    groups: 3,
    notes: 1250,
    words: 12345,
    characters: 1234567,
    images: 2,
    lastEdited: null,
  };
  assert.deepEqual(
    statCards(stats, "tr-TR").map((c) => [c.label, c.value, c.accent]),
    [
      ["Bölüm", "2", true],
      ["Not", "1.250", true],
      ["Grup", "3", false],
      ["Kelime", "12.345", false],
      ["Karakter", "1.234.567", false],
      ["Görsel", "2", false],
      ["Toplam okuma", "~62 dk", false],
      ["Gizli bölüm", "1", false],
    ],
  );
  assert.equal(statCards(stats, "en-US")[1].value, "1,250");
  const reading = (w) => statCards({ ...stats, words: w }, "tr-TR")[6].value;
  assert.deepEqual(
    [reading(0), reading(199), reading(299), reading(300)],
    ["~1 dk", "~1 dk", "~1 dk", "~2 dk"],
  );
  assert.equal(computeStats([{ items: [note(`<p>${words(199)}</p>`)] }]).words, 199);
});

test("the note line: last edit in the locale's date and time, or none yet", () => {
  assert.equal(lastEditedLine({ lastEdited: null }, "tr-TR"), "Henüz düzenlenmiş bir not yok.");
  const at = new Date(2025, 5, 1, 12, 5).getTime();
  const expected = new Date(at).toLocaleString("tr-TR", {
    dateStyle: "medium",
    timeStyle: "short",
  });
  assert.equal(lastEditedLine({ lastEdited: at }, "tr-TR"), `Son düzenleme: ${expected}`);
  assert.match(expected, /2025/);
  assert.match(expected, /12:05/);
});

test("preparing ahead takes one step per note and leaves the figures as they were", () => {
  const before = computeStats(notebook, { s2: true });
  assert.equal([...prepareStats(notebook)].length, 4);
  assert.deepEqual(computeStats(notebook, { s2: true }), before);
  notebook[0].items[1].content = "<p>resimsiz</p>";
  assert.equal(computeStats(notebook).images, 0, "a changed note is counted again");
});

test("the list's own figures come before the first body is read; the bodies' show … until counted", () => {
  const list = [
    { id: "a", structure: "flat", items: [note("<p>bir iki</p>"), note('<img src="x">')] },
    { id: "b", structure: "grouped", groups: [{ id: "g", items: [note("<p>üç</p>")] }] },
  ];
  const stats = {};
  const steps = countStats(list, {}, stats);
  steps.next();
  assert.deepEqual(
    [stats.sections, stats.notes, stats.groups, stats.words, stats.counting],
    [2, 3, 1, 0, true],
  );
  const shown = () => statCards(stats, "tr-TR").map((c) => c.value);
  assert.deepEqual(shown(), ["2", "3", "1", "…", "…", "…", "…", "0"]);
  while (!steps.next().done) continue;
  assert.deepEqual(shown(), ["2", "3", "1", "3", "9", "1", "~1 dk", "0"]);
});
