// The word diff behind the history's "+12 / −3 kelime" and its preview marks, on a table of cases.
import { test } from "node:test";
import assert from "node:assert/strict";
import { changeCounts, diffTokens, tokensOf } from "../../../../ui/shared/word-diff.js";
import {
  columnHtml,
  previewColumns,
  summaryText,
} from "../../../../ui/app/history/history-rules.js";

const diff = (a, b) =>
  diffTokens(tokensOf(a), tokensOf(b))
    .map(([kind, t]) => (kind === "same" ? t : `${kind === "added" ? "+" : "-"}${t}`))
    .join(" ");

test("the word diff on a table of cases", () => {
  const cases = [
    ["", "", "", 0, 0],
    ["", "bir iki", "+bir +iki", 2, 0],
    ["bir iki", "", "-bir -iki", 0, 2],
    ["bir iki üç", "bir iki üç", "bir iki üç", 0, 0],
    ["bir iki üç", "bir iki dört üç", "bir iki +dört üç", 1, 0],
    ["bir iki üç", "bir üç", "bir -iki üç", 0, 1],
    ["bir iki üç", "bir beş üç", "bir -iki +beş üç", 1, 1],
    ["a b c d e", "x b c y", "-a +x b c -d -e +y", 2, 3],
    // Words, not characters: a changed letter changes the word; spaces of any kind part words.
    ["Merhaba dünya", "Merhaba  Dünya", "Merhaba -dünya +Dünya", 1, 1],
    // A moved paragraph: its line break is a token but never counted as a word.
    ["bir\niki", "iki\nbir", "-bir -\n iki +\n +bir", 1, 1],
  ];
  for (const [before, after, expected, added, removed] of cases) {
    assert.equal(diff(before, after), expected, `${before} → ${after}`);
    assert.deepEqual(changeCounts(tokensOf(before), tokensOf(after)), { added, removed });
  }
});

test("a text rewritten from end to end counts every word once, without the exact diff", () => {
  const before = Array.from({ length: 3000 }, (_, i) => `a${i}`).join(" ");
  const after = Array.from({ length: 2000 }, (_, i) => `b${i}`).join(" ");
  assert.deepEqual(changeCounts(tokensOf(before), tokensOf(after)), {
    added: 2000,
    removed: 3000,
  });
});

test("the summary and the preview's marked columns", () => {
  assert.equal(summaryText({ added: 12, removed: 3 }), "+12 / −3 kelime");
  const { version, current } = previewColumns("eski <metin>\nikinci", "yeni <metin>\nikinci");
  assert.equal(
    columnHtml(version),
    '<p><del class="history-removed">eski</del> &lt;metin&gt;</p><p>ikinci</p>',
  );
  assert.equal(
    columnHtml(current),
    '<p><ins class="history-added">yeni</ins> &lt;metin&gt;</p><p>ikinci</p>',
  );
  assert.equal(
    columnHtml(previewColumns("", "bir iki").current),
    '<p><ins class="history-added">bir iki</ins></p>',
  );
});
