import { test } from "node:test";
import assert from "node:assert/strict";
import { idleWork } from "../../../../ui/app/rules/idle-work.js";

/** Idle periods run by hand; each step of the job takes 1 ms of a fake clock. */
function harness() {
  let clock = 0;
  const waiting = [];
  return {
    idle: (run) => waiting.push(run),
    now: () => clock,
    tick: () => (clock += 1),
    runIdle: (remaining = 50) => waiting.shift()?.({ timeRemaining: () => remaining }),
    pending: () => waiting.length,
  };
}

test("a job runs in slices of at most 8 ms of idle time, to its end", () => {
  const h = harness();
  const done = [];
  const start = idleWork(
    function* () {
      for (let i = 0; i < 20; i += 1) {
        h.tick();
        done.push(i);
        yield;
      }
    },
    { idle: h.idle, now: h.now },
  );
  start();
  assert.equal(done.length, 0, "nothing runs before the window is idle");
  h.runIdle();
  assert.equal(done.length, 8);
  h.runIdle(3);
  assert.equal(done.length, 11, "a shorter idle period gets a shorter slice");
  h.runIdle();
  h.runIdle();
  assert.equal(done.length, 20);
  assert.equal(h.pending(), 0, "no further idle period is asked for");
});

test("starting again drops the pass under way and begins a new one", () => {
  const h = harness();
  const passes = [];
  const start = idleWork(
    function* () {
      const pass = [];
      passes.push(pass);
      for (let i = 0; i < 10; i += 1) {
        h.tick();
        pass.push(i);
        yield;
      }
    },
    { idle: h.idle, now: h.now },
  );
  start();
  h.runIdle();
  start();
  assert.equal(h.pending(), 1, "one idle request at a time");
  h.runIdle();
  h.runIdle();
  assert.deepEqual(
    passes.map((p) => p.length),
    [8, 10],
  );
});
