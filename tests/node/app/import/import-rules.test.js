import { test } from "node:test";
import assert from "node:assert/strict";
import {
  documentText,
  importTarget,
  importedNote,
  looksLikeText,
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
  const group = { id: "g", items: [], sortOrder: 1 };
  const first = { id: "g0", items: [], sortOrder: 0 };
  const grouped = { structure: "grouped", groups: [group, first] };
  assert.equal(importTarget(flat, null).items, flat.items);
  assert.equal(importTarget(grouped, group).items, group.items);
  // With no group open, the first group by its order receives the note.
  assert.equal(importTarget(grouped, null).items, first.items);
  assert.deepEqual(importTarget({ structure: "grouped", groups: [] }, null), {
    error: "Grup bulunamadı.",
  });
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

test("a file's decoded text reads as text or not", () => {
  // Bytes decoded as the import decodes them: UTF-8, bad sequences as replacement characters.
  const utf8 = (bytes) => new TextDecoder().decode(Uint8Array.from(bytes));
  let seed = 7;
  const random = Array.from({ length: 4096 }, () => {
    seed = (seed * 1103515245 + 12345) % 2 ** 31;
    return seed >> 16;
  }).map((n) => n & 255);
  const png = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52];
  const turkish = "Çalışma notları: ığüşöç İĞÜŞÖÇ.\tSekme ve satır\r\n".repeat(50);
  // The same text saved in the Turkish code page: each ı, ş, ğ is a byte that is not UTF-8.
  const legacy = utf8([...Buffer.from(turkish, "latin1")]);
  const utf16NoMark = utf8([...Buffer.from("Merhaba dünya, notlar burada.", "utf16le")]);
  const cases = [
    ["random bytes", utf8(random), false],
    ["a PNG's header and chunk", utf8([...png, ...random.slice(0, 200)]), false],
    ["Turkish text", turkish, true],
    ["Turkish text in a legacy code page", legacy, true],
    ["UTF-16 without its byte-order mark", utf16NoMark, false],
    ["an empty file", "", true],
    ["text with a few control characters", `${"a".repeat(90)}${"\u0001".repeat(10)}`, true],
  ];
  for (const [name, text, want] of cases) assert.equal(looksLikeText(text), want, name);
});
