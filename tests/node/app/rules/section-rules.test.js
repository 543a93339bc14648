import { test } from "node:test";
import assert from "node:assert/strict";
import {
  mayHide,
  newSection,
  nextSortOrder,
  reorderVisible,
  sectionAccent,
} from "../../../../ui/app/rules/section-rules.js";

/** Stored list A..G (sortOrder = position), with `hidden` ids hidden on this device. */
function notebook(names, hidden = []) {
  const list = names.split("").map((id, i) => ({ id, sortOrder: i }));
  return { list, hidden: Object.fromEntries(hidden.map((id) => [id, true])) };
}
const order = (list) =>
  [...list]
    .sort((a, b) => a.sortOrder - b.sortOrder)
    .map((s) => `${s.id}${s.sortOrder}`)
    .join(" ");

test("reorder: moved before the target going up, after it going down; hidden ones numbered after", () => {
  const cases = [
    // [stored, hidden, dragged, target, result by sortOrder]
    ["ABCDE", [], "C", "A", "C0 A1 B2 D3 E4"],
    ["ABCDE", [], "A", "C", "B0 C1 A2 D3 E4"],
    ["ABCDE", [], "E", "D", "A0 B1 C2 E3 D4"],
    ["ABCDEFG", ["B", "F"], "D", "A", "D0 A1 C2 E3 G4 B5 F6"],
    ["ABCDEFG", ["F", "B"], "G", "C", "A0 G1 C2 D3 E4 B5 F6"],
  ];
  for (const [names, hidden, dragged, target, want] of cases) {
    const { list, hidden: map } = notebook(names, hidden);
    assert.equal(reorderVisible(list, map, dragged, target), true);
    assert.equal(order(list), want, `${names} ${dragged}→${target}`);
    assert.deepEqual(list.map((s) => s.id).join(""), names, "stored order is kept");
  }
});

test("reorder: a hidden or unknown id changes nothing; display order follows sortOrder, not storage", () => {
  const { list, hidden } = notebook("ABC", ["B"]);
  for (const [d, t] of [
    ["B", "A"],
    ["A", "B"],
    ["X", "A"],
    ["A", "X"],
  ]) {
    assert.equal(reorderVisible(list, hidden, d, t), false);
  }
  assert.equal(order(list), "A0 B1 C2");
  const shuffled = [
    { id: "A", sortOrder: 2 },
    { id: "B", sortOrder: 0 },
    { id: "C", sortOrder: 1 },
  ];
  reorderVisible(shuffled, {}, "A", "B");
  assert.equal(order(shuffled), "A0 B1 C2");
});

test("next order numbers and the new section record", () => {
  assert.equal(nextSortOrder([]), 0);
  assert.equal(nextSortOrder([{ sortOrder: 4 }, { sortOrder: 1 }, {}]), 5);
  const flat = newSection(
    { name: "Ders", structure: "flat", type: "grid", emoji: "🧪", color: "#4f9dff" },
    [{ sortOrder: 2 }],
    7,
  );
  assert.match(flat.id, /^s_/);
  assert.deepEqual(
    { ...flat, id: "" },
    {
      id: "",
      name: "Ders",
      structure: "flat",
      type: "grid",
      icon: "🧪",
      color: "#4f9dff",
      sortOrder: 3,
      hidden: false,
      items: [],
      createdAt: 7,
      updatedAt: 7,
    },
  );
  const grouped = newSection(
    { name: "G", structure: "grouped", type: "list", emoji: "📚", color: "#ff6126" },
    [],
    7,
  );
  assert.deepEqual(grouped.groups, []);
  assert.equal("items" in grouped, false);
  assert.equal(grouped.sortOrder, 0);
});

test("hiding the only visible section is refused; accent colours need six hex digits", () => {
  assert.equal(mayHide([{ id: "a" }], "a"), false);
  assert.equal(mayHide([{ id: "a" }, { id: "b" }], "a"), true);
  assert.equal(mayHide([{ id: "b" }], "a"), true);
  assert.equal(sectionAccent("#4f9dff"), "#4f9dff");
  for (const bad of ["#fff", "4f9dff", "#4f9dffaa", "#4g9dff", null, undefined])
    assert.equal(sectionAccent(bad), null, String(bad));
});
