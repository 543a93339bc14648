import { test } from "node:test";
import assert from "node:assert/strict";
import { trashRow } from "../../../../ui/app/trash/trash-rows.js";

const formats = { formatDate: (ms) => `@${ms}`, formatNumber: (n) => `#${n}` };

const cases = [
  {
    name: "flat section with its notes",
    entry: {
      type: "section",
      deletedAt: 5,
      payload: { name: "Dersler", icon: "📚", structure: "flat", items: [{}, {}] },
      sectionName: "Dersler",
    },
    row: { icon: "📚", title: "Dersler", kind: "Bölüm", place: "Bölüm", placeIsName: false },
    rest: { group: "", date: "@5", count: "#2 not" },
  },
  {
    name: "grouped section counts the notes of all groups; no icon, no name",
    entry: {
      type: "section",
      deletedAt: 6,
      payload: { structure: "grouped", groups: [{ items: [{}] }, { items: [{}, {}] }] },
    },
    row: { icon: "📁", title: "Bölüm", kind: "Bölüm", place: "Bölüm", placeIsName: false },
    rest: { group: "", date: "@6", count: "#3 not" },
  },
  {
    name: "group",
    entry: {
      type: "group",
      deletedAt: 7,
      payload: { name: "Roman", items: [{}] },
      sectionName: "Kitaplar",
      sectionIcon: "✍️",
    },
    row: { icon: "📁", title: "Roman", kind: "Grup", place: "Kitaplar", placeIsName: true },
    rest: { group: "", date: "@7", count: "#1 not" },
  },
  {
    name: "note in a group, without a title",
    entry: {
      type: "item",
      deletedAt: 8,
      payload: { title: "" },
      sectionName: "Kitaplar",
      sectionIcon: "✍️",
      groupName: "Roman",
    },
    row: { icon: "✍️", title: "Başlıksız", kind: "Not", place: "Kitaplar", placeIsName: true },
    rest: { group: "Roman", date: "@8", count: null },
  },
  {
    name: "note without a place",
    entry: { type: "item", payload: { title: "T" } },
    row: { icon: "📄", title: "T", kind: "Not", place: "Bölüm", placeIsName: false },
    rest: { group: "", date: "@0", count: null },
  },
];

for (const c of cases) {
  test(`trash row: ${c.name}`, () => {
    assert.deepEqual(trashRow(c.entry, formats), { ...c.row, ...c.rest });
  });
}
