import { test } from "node:test";
import assert from "node:assert/strict";
import { indentedJsonBlob, indentedJsonParts } from "../../../ui/platform/indented-json.js";

test("the pieces joined are the two-space-indented JSON text, byte for byte", async () => {
  const section = (id) => ({
    id,
    name: 'Çift "tırnak"\nve satır',
    items: [{ id: `${id}-1`, content: "<p>ş</p>", images: [] }],
    groups: [],
    nested: { a: [1, { b: null }], c: {} },
  });
  const cases = [
    {},
    { sections: [] },
    {
      velora_version: "1.0.0",
      exported_at: "2025-03-04T09:05:07.123Z",
      sections: [section("a")],
      settings: {},
    },
    {
      a: 1,
      sections: [section("a"), section("b"), null, undefined, 7, "x", []],
      settings: { hiddenSections: { a: true } },
    },
    { skipped: undefined, fn: () => 1, sections: [() => 1], last: [undefined] },
    { sections: "not a list", n: 1e21 },
    {
      sections: [
        { groups: [{ items: [{ at: new Date(0), holes: [1, undefined, 3], none: null }] }] },
      ],
      bare: Object.assign(Object.create(null), { x: [[], {}, [[]]] }),
      own: { toJSON: () => ({ replaced: true }) },
      "\u2028 key": "\u2028",
    },
    [undefined, () => 1, { a: undefined }],
    "just text",
  ];
  for (const record of cases) {
    const expected = JSON.stringify(record, null, 2);
    const parts = await indentedJsonParts(record, { sliceMs: 0 });
    assert.equal(parts.join(""), expected);
    for (const depth of [0, 1, 3, 8])
      assert.equal(await indentedJsonBlob(record, depth).text(), expected);
  }
});

test("a long list gives the page turns while its text is written", async () => {
  // Each element large enough to close a chunk of its own.
  const record = {
    sections: Array.from({ length: 50 }, (_, i) => ({ i, text: "x".repeat(70000) })),
  };
  let turns = 0;
  const counting = setInterval(() => (turns += 1), 0);
  const parts = await indentedJsonParts(record, { sliceMs: 0 });
  clearInterval(counting);
  assert.equal(parts.join(""), JSON.stringify(record, null, 2));
  assert.ok(turns > 0, "timers ran between slices");
  // Several megabytes, one value larger than a part and two bytes a character: the Blob is made
  // of several parts, in order.
  record.sections.splice(25, 0, { big: "ş".repeat(400000) });
  const file = indentedJsonBlob(record, 6, "application/json");
  assert.equal(file.type, "application/json");
  assert.equal(await file.text(), JSON.stringify(record, null, 2));
});
