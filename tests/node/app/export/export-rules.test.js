import { test } from "node:test";
import assert from "node:assert/strict";
import {
  groupFileName,
  groupMarkdownFile,
  noteFileName,
  noteMarkdownFile,
  notesOf,
  sectionFileName,
  sectionMarkdownFile,
} from "../../../../ui/app/export/export-rules.js";

const md = (note) => note.md ?? "";
const n = (title, text) => ({ title, md: text });

test("a note's Markdown file and name", () => {
  assert.equal(noteMarkdownFile({ title: "Plan" }, "metin"), "# Plan\n\nmetin");
  assert.equal(noteMarkdownFile({ title: "" }, ""), "# Başlıksız\n\n");
  assert.equal(noteFileName({ title: "" }), "belge");
  assert.equal(noteFileName({ title: "a/b" }), "a/b");
});

test("a section's and a group's Markdown file", () => {
  const flat = { name: "Düz", icon: "📚", structure: "flat", items: [n("Bir", "x"), n("", "")] };
  assert.equal(sectionMarkdownFile(flat, md), "# 📚 Düz\n\n## Bir\n\nx\n\n## Başlıksız\n\n");
  const group = { name: "Kimya", items: [n("A", "a"), n("B", "b")] };
  const grouped = { name: "Ders", icon: "", structure: "grouped", groups: [group, { items: [] }] };
  assert.equal(
    sectionMarkdownFile(grouped, md),
    "# Ders\n\n## Kimya\n\n### A\n\na\n\n### B\n\nb\n\n## Grup\n",
  );
  assert.equal(
    groupMarkdownFile({ name: "Ders", icon: "🧪" }, group, md),
    "# 🧪 Ders\n\n## Kimya\n\n### A\n\na\n\n### B\n\nb\n",
  );
  assert.equal(sectionFileName({ name: "" }), "bolum");
  assert.equal(groupFileName({ name: "Ders" }, { name: "" }), "Ders - grup");
  assert.equal(groupFileName({}, { name: "Kimya" }), "bolum - Kimya");
  assert.deepEqual(
    notesOf(grouped).map((x) => x.title),
    ["A", "B"],
  );
  assert.deepEqual(
    notesOf(group).map((x) => x.title),
    ["A", "B"],
  );
});
