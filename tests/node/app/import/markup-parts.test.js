import { test } from "node:test";
import assert from "node:assert/strict";
import { markdownBlocks, textBlocks } from "../../../../ui/app/content/markdown-to-html.js";
import {
  PART_CHARS,
  gatherParts,
  markupParts,
  partSeparator,
} from "../../../../ui/app/import/markup-parts.js";

test("blocks are gathered into parts of whole blocks that reach the part size, the last one shorter", () => {
  const blocks = Array.from({ length: 10 }, (_, i) => `<p>${String(i).repeat(PART_CHARS / 3)}</p>`);
  const parts = gatherParts(blocks, "\n");
  assert.equal(parts.join("\n"), blocks.join("\n"));
  assert.deepEqual(
    parts.map((p) => p.split("\n").length),
    [3, 3, 3, 1],
  );
  for (const part of parts.slice(0, -1)) assert.ok(part.length >= PART_CHARS);
  assert.deepEqual(gatherParts([], ""), []);
});

test("a file's parts joined with the kind's separator are the whole converted text", () => {
  const markdown = Array.from(
    { length: 4000 },
    (_, i) => `## Başlık ${i}\n\nmetin **${i}** < b\n`,
  ).join("\n");
  const text = Array.from({ length: 4000 }, (_, i) => `satır ${i} & <b>\n\n`).join("");
  const cases = [
    ["md", markdown, markdownBlocks(markdown), "\n"],
    ["text", text, textBlocks(text), ""],
    ["pdf", text, textBlocks(text), ""],
  ];
  for (const [kind, input, blocks, separator] of cases) {
    assert.equal(partSeparator(kind), separator, kind);
    const parts = markupParts(kind, input);
    assert.ok(parts.length > 1, kind);
    assert.equal(parts.join(separator), blocks.join(separator), kind);
  }
});
