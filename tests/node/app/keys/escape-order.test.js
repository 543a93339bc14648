import { test } from "node:test";
import assert from "node:assert/strict";
import { createEscapeOrder } from "../../../../ui/app/keys/escape-order.js";

/** A layer that is open while its name is in `open`; closing takes it out. */
const layer = (open, name) => ({
  isOpen: () => open.has(name),
  close: () => open.delete(name),
});

test("each press closes the first open layer, in the order", () => {
  const open = new Set([
    "editor",
    "focus-mode",
    "trash-modal",
    "settings-modal",
    "palette",
    "context-menu",
  ]);
  const order = createEscapeOrder((name) => layer(open, name));
  const closed = [];
  for (let i = 0; i < 7; i += 1) closed.push(order.closeTop());
  assert.deepEqual(closed, [
    "palette",
    "settings-modal",
    "trash-modal",
    "focus-mode",
    "editor",
    "context-menu",
    null,
  ]);
});

test("a registered layer replaces the fallback; unknown names are refused", () => {
  const open = new Set(["reader", "restore", "restore-modal"]);
  const order = createEscapeOrder((name) => layer(open, name));
  const calls = [];
  order.register("restore", {
    isOpen: () => open.has("restore"),
    close: () => calls.push("restore: busy, stays open"),
  });
  assert.equal(order.closeTop(), "reader");
  assert.equal(order.closeTop(), "restore");
  assert.equal(order.closeTop(), "restore", "a layer that stays open keeps taking the key");
  assert.deepEqual(calls, ["restore: busy, stays open", "restore: busy, stays open"]);
  assert.throws(() => order.register("somewhere", layer(open, "x")), /unknown Escape layer/);
});
