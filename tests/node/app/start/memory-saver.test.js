import { test } from "node:test";
import assert from "node:assert/strict";
import { createMemorySaver } from "../../../../ui/app/start/memory-saver.js";

// A test clock: timers fire only when the test advances time.
function testClock() {
  let now = 0;
  let serial = 0;
  const timers = new Map();
  return {
    setTimer(fn, ms) {
      serial += 1;
      timers.set(serial, { at: now + ms, fn });
      return serial;
    },
    clearTimer(id) {
      timers.delete(id);
    },
    advance(ms) {
      const end = now + ms;
      for (;;) {
        const due = [...timers.entries()]
          .filter(([, t]) => t.at <= end)
          .sort((a, b) => a[1].at - b[1].at)[0];
        if (!due) break;
        timers.delete(due[0]);
        now = due[1].at;
        due[1].fn();
      }
      now = end;
    },
    get pending() {
      return timers.size;
    },
  };
}

function saver({ dictation = () => false, failing = false } = {}) {
  const clock = testClock();
  const sent = [];
  const s = createMemorySaver({
    sendLevel: (low) => {
      sent.push(low ? "low" : "full");
      if (failing) return Promise.reject(new Error("host error"));
      return Promise.resolve(null);
    },
    isDictationActive: dictation,
    setTimer: clock.setTimer,
    clearTimer: clock.clearTimer,
  });
  return { s, clock, sent };
}

test("an idle start goes low after 3 s, not before", () => {
  const { s, clock, sent } = saver();
  s.start();
  clock.advance(2999);
  assert.deepEqual(sent, []);
  clock.advance(1);
  assert.deepEqual(sent, ["low"]);
  assert.equal(s.level, "low");
});

test("activity returns to full at once and restarts a 60 s countdown", () => {
  const { s, clock, sent } = saver();
  s.start();
  clock.advance(3000);
  s.activity();
  assert.deepEqual(sent, ["low", "full"]);
  clock.advance(59999);
  s.activity(); // restarts; no second "full" since the level is already full
  clock.advance(59999);
  assert.deepEqual(sent, ["low", "full"]);
  clock.advance(1);
  assert.deepEqual(sent, ["low", "full", "low"]);
});

test("losing the focus shortens the countdown to 30 s; hiding goes low at once, showing full at once", () => {
  const { s, clock, sent } = saver();
  s.activity();
  s.blur();
  clock.advance(30000);
  assert.deepEqual(sent, ["low"]);
  s.visible();
  assert.deepEqual(sent, ["low", "full"]);
  s.hidden();
  assert.deepEqual(sent, ["low", "full", "low"]);
  assert.equal(clock.pending, 0, "hiding cancels the idle timer");
  s.visible();
  assert.deepEqual(sent, ["low", "full", "low", "full"]);
});

test("while dictation records, an idle timeout is ignored and not retried", () => {
  let recording = true;
  const { s, clock, sent } = saver({ dictation: () => recording });
  s.start();
  clock.advance(120000);
  assert.deepEqual(sent, []);
  assert.equal(clock.pending, 0, "no retry");
  recording = false;
  s.activity();
  clock.advance(59999);
  assert.deepEqual(sent, []);
  clock.advance(1);
  assert.deepEqual(sent, ["low"]);
});

test("host errors are ignored and do not change the remembered level", async () => {
  const { s, clock, sent } = saver({ failing: true });
  s.start();
  clock.advance(3000);
  await new Promise((r) => setImmediate(r));
  assert.equal(s.level, "low");
  s.hidden();
  assert.deepEqual(sent, ["low"], "same level is not sent again");
});
