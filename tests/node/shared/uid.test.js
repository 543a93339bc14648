import { test } from "node:test";
import assert from "node:assert/strict";
import { uid } from "../../../ui/shared/uid.js";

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
