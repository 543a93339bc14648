import { test } from "node:test";
import assert from "node:assert/strict";
import {
  buildPdfHtml,
  exportType,
  importKindOf,
  importSizeError,
  isWebAddress,
  safeFileName,
} from "../../../ui/platform/file-rules.js";

test("import kinds and size limits", () => {
  const kinds = [
    ["a.PDF", "pdf"],
    ["a.md", "md"],
    ["a.Markdown", "md"],
    ["a.mdown", "md"],
    ["a.txt", "text"],
    ["a.pdf.txt", "text"],
    ["README", "text"],
  ];
  for (const [name, kind] of kinds) assert.equal(importKindOf(name), kind, name);
  const MB = 1024 * 1024;
  assert.equal(importSizeError("text", 200 * MB), null);
  assert.equal(importSizeError("md", 200 * MB + 1), "Dosya çok büyük (en fazla 200 MB).");
  assert.equal(importSizeError("pdf", 200 * MB), null);
  assert.equal(importSizeError("pdf", 200 * MB + 1), "Dosya çok büyük (en fazla 200 MB).");
});

test("file names and types of browser downloads", () => {
  const cases = [
    ["a/b:  c", "a-b- c"],
    ['x\\/:*?"<>|y', "x-y"],
    ["", "belge"],
    [null, "belge"],
    ["  ?  ", "-"],
    ["Plan\tHafta", "Plan Hafta"],
  ];
  for (const [title, want] of cases) assert.equal(safeFileName(title), want, String(title));
  assert.equal(exportType("md"), "text/markdown;charset=utf-8");
  assert.equal(exportType("html"), "text/html;charset=utf-8");
  assert.equal(exportType("exe"), "text/plain;charset=utf-8");
});

test("the printed document", () => {
  const doc = buildPdfHtml(
    'A & <B> "c"',
    "<p>x</p><SCRIPT src=a>bad()</script ><script>y</script>",
  );
  assert.match(doc, /^<!doctype html><html lang="tr"><head><meta charset="utf-8">/);
  assert.match(doc, /<title>A &amp; &lt;B&gt; &quot;c&quot;<\/title>/);
  assert.match(doc, /<body><p>x<\/p><\/body><\/html>$/);
  assert.match(buildPdfHtml("", ""), /<title>Belge<\/title>/);
  assert.deepEqual(["https://a", "HTTP://a", "mailto:a", "javascript:x", "//a"].map(isWebAddress), [
    true,
    true,
    false,
    false,
    false,
  ]);
});
