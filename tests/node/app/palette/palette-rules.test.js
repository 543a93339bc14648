import { test } from "node:test";
import assert from "node:assert/strict";
import {
  clampHighlight,
  collectEntries,
  matchEntries,
  matchSubtitle,
  moveHighlight,
  paletteQuery,
  previewOf,
} from "../../../../ui/app/palette/palette-rules.js";

/** The entries of every note at once, as an opening with nothing prepared ends up with. */
const buildEntries = (visible) => {
  const entries = [];
  const steps = collectEntries(visible, entries);
  while (!steps.next().done) continue;
  return entries;
};
const note = (id, title, content = "") => ({ id, title, content, updatedAt: 1 });
const flat = (id, name, items, icon = "📚") => ({ id, name, icon, structure: "flat", items });
const grouped = (id, name, groups) => ({ id, name, icon: "", structure: "grouped", groups });

const notebook = [
  flat("s1", "Işık Notları", [
    note("n1", "İstanbul gezisi", "<p>Boğaz kıyısında <b>yürüyüş</b></p>"),
    note("n2", "", "<p>ILIK bir sabah</p>"),
    note("n3", "Alışveriş", "<p>süt &amp; ekmek</p>"),
  ]),
  grouped("s2", "Dersler", [
    {
      id: "g2",
      name: "Fizik",
      sortOrder: 1,
      items: [note("n4", "Optik", "<p>ışık kırılması</p>")],
    },
    { id: "g1", name: "Kimya", sortOrder: 0, items: [note("n5", "Asitler", "<p>pH değeri</p>")] },
  ]),
];

const ids = (entries) => entries.map((e) => e.itemId);

test("entries follow the sections, groups in stored order, notes in list order", () => {
  const entries = buildEntries(notebook);
  assert.deepEqual(ids(entries), ["n1", "n2", "n3", "n4", "n5"]);
  const [first, untitled, , optik] = entries;
  assert.deepEqual(
    { ...first, hay: undefined },
    {
      sectionId: "s1",
      groupId: null,
      itemId: "n1",
      title: "İstanbul gezisi",
      sectionName: "Işık Notları",
      groupName: "",
      icon: "📚",
      text: "Boğaz kıyısında yürüyüş",
      hay: undefined,
    },
  );
  assert.equal(untitled.title, "Başlıksız");
  assert.deepEqual([optik.groupId, optik.groupName, optik.icon], ["g2", "Fizik", "📁"]);
});

test("matching: substring of title, text or section name with Turkish lower-casing", () => {
  const entries = buildEntries(notebook);
  const cases = [
    ["", ["n1", "n2", "n3", "n4", "n5"]],
    ["İSTANBUL", ["n1"]], // İ → i
    ["istanbul", ["n1"]],
    ["ISTANBUL", []], // I → ı, so it does not find "istanbul"
    ["ılık", ["n2"]], // "ILIK" in the text lower-cases to "ılık"
    ["ILIK", ["n2"]],
    ["ılık bir", ["n2"]], // spaces count
    ["ılık  bir", []],
    ["IŞIK", ["n1", "n2", "n3", "n4"]], // section name "Işık Notları" and the note "ışık kırılması"
    ["dersler", ["n4", "n5"]], // section name only
    ["süt & ekmek", ["n3"]], // entities decoded
    ["<p>", []], // markup is not text
    ["başlıksız", ["n2"]],
    ["fizik", []], // group names are shown, not searched
    ["gezisi yürüyüş", []],
    ["gezisi boğaz", ["n1"]], // title and text are joined by a space
    [" ", ["n1", "n2", "n3", "n4", "n5"]],
  ];
  for (const [query, expected] of cases) {
    assert.deepEqual(ids(matchEntries(entries, paletteQuery(query))), expected, query);
  }
});

test("at most the first 40 matches, in entry order", () => {
  const many = [
    flat(
      "s",
      "Çok",
      Array.from({ length: 50 }, (_, i) => note(`n${i}`, `not ${i}`)),
    ),
  ];
  const matches = matchEntries(buildEntries(many), "not");
  assert.equal(matches.length, 40);
  assert.equal(matches[0].itemId, "n0");
  assert.equal(matches[39].itemId, "n39");
});

test("preview: 30 characters before the first place in the text, 90 characters, cut marks", () => {
  const long = `${"a".repeat(50)}HEDEF${"b".repeat(100)}`;
  const [entry] = buildEntries([flat("s", "Bölüm", [note("n", "Başlık", `<p>${long}</p>`)])]);
  const q = paletteQuery("hedef");
  assert.equal(previewOf(entry, q), `…${long.slice(20, 110)}…`);
  assert.equal(matchSubtitle(entry, q), `Bölüm · …${long.slice(20, 110)}…`);

  const [short] = buildEntries([flat("s", "Bölüm", [note("n", "Başlık", "<p>İlk IŞIK</p>")])]);
  assert.equal(previewOf(short, paletteQuery("ışık")), "İlk IŞIK", "as written, no cut marks");
  assert.equal(previewOf(short, ""), "", "no preview for an empty query");
  assert.equal(previewOf(short, paletteQuery("başlık")), "", "title-only match");
  assert.equal(previewOf(short, paletteQuery("bölüm")), "", "section-only match");
  assert.equal(previewOf(short, paletteQuery("ışık bölüm")), "", "a match across text and section");
});

test("subtitle names the group before the section", () => {
  const entries = buildEntries(notebook);
  assert.equal(
    matchSubtitle(entries[3], paletteQuery("kırılma")),
    "Fizik › Dersler · ışık kırılması",
  );
  assert.equal(matchSubtitle(entries[3], paletteQuery("optik")), "Fizik › Dersler");
});

test("the highlight wraps at both ends and returns to 0 beyond the matches", () => {
  const cases = [
    [0, 1, 40, 1],
    [39, 1, 40, 0],
    [0, -1, 40, 39],
    [0, 1, 0, 0],
    [2, -1, 3, 1],
  ];
  for (const [index, step, count, expected] of cases)
    assert.equal(moveHighlight(index, step, count), expected, `${index}${step} of ${count}`);
  assert.equal(clampHighlight(5, 3), 0);
  assert.equal(clampHighlight(2, 3), 2);
});

test("a note's search text follows changes of its title, body and section name", () => {
  const item = note("n", "Eski", "<p>metin</p>");
  const section = flat("s", "Bölüm", [item]);
  assert.equal(buildEntries([section])[0].hay, "eski metin bölüm");
  item.title = "Yeni";
  item.content = "<p>Başka</p>";
  section.name = "Arşiv";
  assert.equal(buildEntries([section])[0].hay, "yeni başka arşiv");
});

test("collecting gives one step per note", () => {
  assert.equal([...collectEntries(notebook, [])].length, 5);
});
