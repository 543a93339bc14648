import { test } from "node:test";
import assert from "node:assert/strict";
import {
  documentText,
  importTarget,
  importedNote,
  pageText,
  titleFromFileName,
} from "../../../../ui/app/import/import-rules.js";

test("title from the file name", () => {
  const cases = [
    ["notlar.txt", "notlar"],
    ["Plan.MDOWN", "Plan"],
    ["rapor.final.pdf", "rapor.final"],
    ["a.markdown", "a"],
    ["a.md.txt", "a.md"],
    ["resim.png", "resim.png"],
    [".md", ""],
  ];
  for (const [name, want] of cases) assert.equal(titleFromFileName(name), want, name);
});

test("a PDF page's text from its items; pages joined by a blank line", () => {
  const item = (str, hasEOL = false) => ({ str, hasEOL });
  const cases = [
    [[item("Bir "), item("satır", true), item("  iki  ", true)], "Bir satır\niki"],
    [[item("a", true), item("", true), item("b")], "a\n\nb"],
    [[item("son "), item("  ")], "son"],
    [[item("x", true), { type: "marked" }, item("y", true)], "x\ny"],
    [[], ""],
  ];
  for (const [items, want] of cases) assert.equal(pageText(items), want);
  assert.equal(documentText(["bir", "", "üç"]), "bir\n\n\n\nüç");
});

test("where an imported note goes", () => {
  const flat = { structure: "flat", items: [] };
  const group = { id: "g", items: [] };
  const grouped = { structure: "grouped", groups: [group] };
  assert.equal(importTarget(flat, null).items, flat.items);
  assert.equal(importTarget(grouped, group).items, group.items);
  assert.deepEqual(importTarget(grouped, null), { error: "Grup bulunamadı." });
  assert.deepEqual(importTarget(null, null), { error: "Bölüm bulunamadı." });
  const bare = { structure: "flat" };
  importTarget(bare, null).items.push(1);
  assert.deepEqual(bare.items, [1]);
});

test("the imported note record", () => {
  assert.deepEqual(importedNote({ id: "i_1", title: "  ", content: "<p>x</p>", now: 5 }), {
    id: "i_1",
    title: "İçe Aktarılan",
    content: "<p>x</p>",
    images: [],
    createdAt: 5,
    updatedAt: 5,
  });
  assert.equal(importedNote({ id: "i", title: " Plan ", content: "", now: 1 }).title, "Plan");
});
