import { test } from "node:test";
import assert from "node:assert/strict";
import { escapeHtml, trLower, uid } from "../../../../ui/app/rules/text.js";

test("uid: prefix, base-36 time, six random base-36 characters", () => {
  for (const prefix of ["s", "g", "i", "tr"]) {
    const before = Date.now();
    const id = uid(prefix);
    const after = Date.now();
    const m = id.match(/^([a-z]+)_([0-9a-z]+)_([0-9a-z]{6})$/);
    assert.ok(m, id);
    assert.equal(m[1], prefix);
    const time = parseInt(m[2], 36);
    assert.ok(time >= before && time <= after, `${time} not in [${before}, ${after}]`);
  }
  const many = new Set(Array.from({ length: 2000 }, () => uid("i")));
  assert.equal(many.size, 2000);
});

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
