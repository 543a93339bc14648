import { test } from "node:test";
import assert from "node:assert/strict";
import { escapeHtml, trLower } from "../../../../ui/app/rules/text.js";

test("escapeHtml", () => {
  const cases = [
    [null, ""],
    [undefined, ""],
    ["", ""],
    [
      `<a href="x">Tom & 'Jerry'</a>`,
      "&lt;a href=&quot;x&quot;&gt;Tom &amp; &#39;Jerry&#39;&lt;/a&gt;",
    ],
    ["&lt;", "&amp;lt;"],
    [42, "42"],
    [false, "false"],
  ];
  for (const [input, want] of cases) assert.equal(escapeHtml(input), want, String(input));
});

test("trLower follows Turkish rules", () => {
  const cases = [
    ["İSTANBUL", "istanbul"],
    ["IŞIK", "ışık"],
    ["Çİçek ÖĞÜ", "çiçek öğü"],
    ["Iİ", "ıi"],
    [null, ""],
    [undefined, ""],
    [12, "12"],
  ];
  for (const [input, want] of cases) assert.equal(trLower(input), want, String(input));
});
