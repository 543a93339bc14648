import { mock, test } from "node:test";
import assert from "node:assert/strict";
import { debounce } from "../../../../ui/app/rules/debounce.js";

test("runs once with the last call's arguments after the wait; flush runs now, cancel drops", (t) => {
  mock.timers.enable({ apis: ["setTimeout"] });
  t.after(() => mock.timers.reset());
  const calls = [];
  const later = debounce((...args) => calls.push(args), 90);

  later("a");
  mock.timers.tick(80);
  later("b", 2);
  mock.timers.tick(80);
  assert.deepEqual(calls, [], "each call restarts the wait");
  mock.timers.tick(10);
  assert.deepEqual(calls, [["b", 2]]);

  later("c");
  later.flush();
  assert.deepEqual(calls.at(-1), ["c"], "flush runs the waiting call at once");
  mock.timers.tick(200);
  assert.equal(calls.length, 2, "a flushed call does not run again");
  later.flush();
  assert.equal(calls.length, 2, "flush with nothing waiting does nothing");

  later("d");
  later.cancel();
  mock.timers.tick(200);
  assert.equal(calls.length, 2, "a cancelled call never runs");
});
