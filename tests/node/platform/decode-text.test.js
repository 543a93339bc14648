import { test } from "node:test";
import assert from "node:assert/strict";
import { decodeTextInParts } from "../../../ui/platform/browser-files.js";

const utf16 = (text, le) => {
  const bytes = [le ? 0xff : 0xfe, le ? 0xfe : 0xff];
  for (const unit of text.split("").map((c) => c.charCodeAt(0)))
    bytes.push(...(le ? [unit & 0xff, unit >> 8] : [unit >> 8, unit & 0xff]));
  return Uint8Array.from(bytes);
};

test("a file's text decoded in small parts is the whole text, characters split between parts too", async () => {
  const text = "Çalışma notları: ğüşöçı İĞÜŞÖÇ — 😀 son";
  const cases = [
    ["UTF-8", new TextEncoder().encode(text)],
    [
      "UTF-8 with a byte-order mark",
      Uint8Array.from([0xef, 0xbb, 0xbf, ...new TextEncoder().encode(text)]),
    ],
    ["UTF-16LE with its mark", utf16(text, true)],
    ["UTF-16BE with its mark", utf16(text, false)],
  ];
  for (const [name, bytes] of cases)
    for (const partBytes of [1, 3, 7, 1024])
      assert.equal(await decodeTextInParts(bytes, { partBytes }), text, `${name}, ${partBytes}`);
  assert.equal(await decodeTextInParts(new Uint8Array(0)), "");
});
