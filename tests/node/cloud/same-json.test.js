// Whether two values have the same JSON text, decided without writing them out: it must agree with
// comparing JSON.stringify's texts on every kind of value a notebook or a trash entry can hold.
import { test } from "node:test";
import assert from "node:assert/strict";
import { sameJson } from "../../../ui/cloud/merge/notebook-index.js";

const note = { id: "n1", title: "Başlık", content: "<p>a</p>", images: [], updatedAt: 5 };
const proto = Object.create({ inherited: 1 });
proto.own = 2;

test("sameJson agrees with the JSON texts", () => {
  const cases = [
    [note, { ...note }],
    [note, { ...note, content: "<p>b</p>" }],
    [
      { a: 1, b: 2 },
      { b: 2, a: 1 },
    ],
    [{ a: 1, gone: undefined }, { a: 1 }],
    [{ a: 1, fn: () => 1 }, { a: 1 }],
    [{ a: undefined }, {}],
    [
      [1, undefined, 3],
      [1, null, 3],
    ],
    [
      [1, () => 2],
      [1, null],
    ],
    [
      [1, 2],
      [1, 2, 3],
    ],
    [{ n: NaN }, { n: null }],
    [{ n: Infinity }, { n: -Infinity }],
    [{ n: 0 }, { n: -0 }],
    [{ n: 1 }, { n: "1" }],
    [{}, []],
    [{ d: new Date(5) }, { d: new Date(5).toISOString() }],
    [{ d: new Date(5) }, { d: new Date(6) }],
    [{ s: new String("x") }, { s: "x" }],
    [proto, { own: 2 }],
    [
      { 2: "b", 1: "a" },
      { 1: "a", 2: "b" },
    ],
    [{ deep: [{ x: [1, { y: "z" }] }] }, { deep: [{ x: [1, { y: "z" }] }] }],
    [{ deep: [{ x: [1, { y: "z" }] }] }, { deep: [{ x: [1, { y: "Z" }] }] }],
    [undefined, () => 1],
    [undefined, null],
    [null, null],
    ["a", "a"],
    [true, 1],
  ];
  for (const [a, b] of cases) {
    const expected = JSON.stringify(a) === JSON.stringify(b);
    assert.equal(sameJson(a, b), expected, `${JSON.stringify(a)} / ${JSON.stringify(b)}`);
    assert.equal(sameJson(b, a), expected, `${JSON.stringify(b)} / ${JSON.stringify(a)}`);
  }
});

test("sameJson throws where JSON.stringify does", () => {
  assert.throws(() => sameJson({ big: 1n }, { big: 2n }), TypeError);
});
