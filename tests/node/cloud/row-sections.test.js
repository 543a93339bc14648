// A notes row read as its bytes arrive: each section handed over once its bytes are in, and the
// whole answer exactly as JSON.parse gives it, however the bytes are cut.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createSectionsScanner, readWithSections } from "../../../ui/cloud/sync/row-sections.js";

const tricky = 'tırnak " ters \\ bölü \\" {[ ]} , : 😀 \\\\';
const sections = [
  { id: "s1", name: "Ders", items: [{ id: "n1", title: tricky, content: '<p>{"a":[1]}</p>' }] },
  { id: "s2", name: "sections", structure: "grouped", groups: [{ id: "g", items: [] }] },
  { id: "s3", name: "Üç", items: [], value: { sections: [{ id: "not-a-section" }] } },
];
const rowText = (value) => JSON.stringify([{ value, updated_at: "2026-12-14T10:00:00+00:00" }]);

/** Feeds `text` in pieces of `sizes` bytes (cycled); gives the handed-over sections and the answer. */
function scan(text, sizes = [text.length]) {
  const bytes = new TextEncoder().encode(text);
  const handed = [];
  const scanner = createSectionsScanner((index, section) => handed.push([index, section]));
  for (let at = 0, i = 0; at < bytes.length; i += 1) {
    const size = sizes[i % sizes.length];
    scanner.push(bytes.subarray(at, at + size));
    at += size;
  }
  return { handed, rows: scanner.finish() };
}

test("sections are handed over in order, whatever the cut, and the answer is the parsed text", () => {
  const text = rowText({ sections, other: [1, { sections: 2 }] });
  for (const sizes of [[1], [2, 3], [7], [64], [1000]]) {
    const { handed, rows } = scan(text, sizes);
    assert.deepEqual(rows, JSON.parse(text), `cut ${sizes}`);
    assert.deepEqual(
      handed.map(([i, s]) => [i, s.id]),
      [
        [0, "s1"],
        [1, "s2"],
        [2, "s3"],
      ],
    );
    // The answer holds the very objects handed over: nothing is read twice.
    handed.forEach(([i, s]) => assert.equal(rows[0].value.sections[i], s));
  }
});

test("a section is handed over as soon as its bytes are in", () => {
  const text = rowText({ sections });
  const cut = text.indexOf('{"id":"s2"');
  const handed = [];
  const scanner = createSectionsScanner((i, s) => handed.push(s.id));
  scanner.push(new TextEncoder().encode(text.slice(0, cut)));
  assert.deepEqual(handed, ["s1"]);
});

test("answers without one plain sections list are read as they are", () => {
  const cases = [
    ["no row", "[]"],
    ["no sections member", rowText({ notes: sections })],
    ["an empty list", rowText({ sections: [] })],
    ["an element that is not a section", rowText({ sections: [sections[0], null] })],
    ["the member twice", `[{"value":{"sections":[{"id":"a"}],"sections":[{"id":"b"}]}}]`],
    ["a value that is a list", rowText([{ sections }])],
    ["two rows", `[{"value":{"sections":[{"id":"a"}]}},{"value":{"sections":[{"id":"b"}]}}]`],
    ["spaces between", `[ { "value" : { "sections" : [ {"id":"a"} , {"id":"b"} ] } } ]`],
  ];
  for (const [name, text] of cases)
    for (const sizes of [[1], [text.length]])
      assert.deepEqual(scan(text, sizes).rows, JSON.parse(text), name);
});

test("text that is not JSON is refused", () => {
  for (const text of [
    '[{"value":{"sections":[{"id":"a"}',
    '[{"value":{"sections":[{"id":}]}}]',
    "",
  ])
    assert.throws(() => scan(text, [3]), SyntaxError, text);
});

test("a response's body is read in its parts", async () => {
  const text = rowText({ sections });
  const bytes = new TextEncoder().encode(text);
  const body = new ReadableStream({
    start(controller) {
      for (let at = 0; at < bytes.length; at += 5) controller.enqueue(bytes.slice(at, at + 5));
      controller.close();
    },
  });
  const response = new Response(body, { headers: { "Content-Length": "5" } });
  const ids = [];
  assert.deepEqual(await readWithSections(response, (i, s) => ids.push(s.id)), JSON.parse(text));
  assert.deepEqual(ids, ["s1", "s2", "s3"]);
});
