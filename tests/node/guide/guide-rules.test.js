import assert from "node:assert/strict";
import { test } from "node:test";
import {
  afterSave,
  chooseContent,
  currentTopic,
  jumpTarget,
  topicAnchor,
  topicLabel,
} from "../../../ui/guide/guide-rules.js";

const tr = { sections: [{ id: "hos-geldin", title: "Hoş geldin" }] };
const en = { sections: [{ id: "welcome", title: "Welcome" }] };

test("the English table in English when it has topics, else the Turkish one", () => {
  const cases = [
    ["en", tr, en, en],
    ["tr", tr, en, tr],
    ["en", tr, null, tr],
    ["en", tr, { sections: [] }, tr],
    ["tr", null, en, null],
  ];
  for (const [lang, turkish, english, want] of cases)
    assert.equal(chooseContent(lang, turkish, english), want);
});

test("anchors and labels fall back to the topic's position", () => {
  assert.equal(topicAnchor({ id: "welcome" }, 0), "guide-sec-welcome");
  assert.equal(topicAnchor({}, 3), "guide-sec-3");
  assert.equal(topicLabel({ title: "Welcome" }, 0, "en"), "Welcome");
  assert.equal(topicLabel({}, 1, "tr"), "Bölüm 2");
  assert.equal(topicLabel({}, 1, "en"), "Section 2");
});

test("the topic being read is the last one whose top lies 48 px below the scroll position or above", () => {
  const tops = [0, 400, 900, 1500];
  const cases = [
    [0, 0],
    [351, 0],
    [352, 1],
    [851, 1],
    [852, 2],
    [5000, 3],
  ];
  for (const [scroll, want] of cases) assert.equal(currentTopic(tops, scroll), want, `${scroll}`);
  assert.equal(jumpTarget(400), 394);
  assert.equal(jumpTarget(3), 0);
});

test("after a save the button says saved, goes back at once when cancelled, else says it failed", () => {
  const cases = [
    [
      { ok: true, filePath: "x.pdf" },
      { label: "Kaydedildi ✓", restoreAfter: 2200 },
    ],
    [
      { ok: false, canceled: true },
      { label: null, restoreAfter: 0 },
    ],
    [
      { ok: false, error: "disk" },
      { label: "Kaydedilemedi", restoreAfter: 2400 },
    ],
    [undefined, { label: "Kaydedilemedi", restoreAfter: 2400 }],
  ];
  for (const [result, want] of cases) assert.deepEqual(afterSave(result), want);
});
