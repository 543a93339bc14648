import { test } from "node:test";
import assert from "node:assert/strict";
import {
  beginSwipe,
  followSwipe,
  isNarrowLayout,
  settleSwipe,
} from "../../../../ui/app/drawer/drawer-rules.js";

test("narrow layout: at most 768 wide, or at most 520 high in landscape", () => {
  const cases = [
    [700, 900, true],
    [768, 1000, true],
    [769, 1000, false],
    [900, 500, true],
    [900, 600, false],
    [800, 480, true],
    [500, 520, true],
    [1280, 520, true],
    [1280, 521, false],
  ];
  for (const [w, h, narrow] of cases) assert.equal(isNarrowLayout(w, h), narrow, `${w}×${h}`);
});

const touch = (over) => ({
  x: 20,
  y: 300,
  touches: 1,
  narrow: true,
  open: false,
  width: 280,
  excluded: false,
  ...over,
});

test("where a swipe may start", () => {
  const cases = [
    [{}, true],
    [{ x: 26 }, true],
    [{ x: 30 }, false], // outside the edge zone of a closed drawer
    [{ narrow: false }, false],
    [{ touches: 2 }, false],
    [{ excluded: true }, false], // a field, the editing area, a window, the reader, quick search
    [{ open: true, x: 250 }, true], // on the open drawer
    [{ open: true, x: 281 }, false], // beside it
  ];
  for (const [over, starts] of cases)
    assert.equal(beginSwipe(touch(over)) !== null, starts, JSON.stringify(over));
  assert.deepEqual(beginSwipe(touch({ width: 0 })), {
    startX: 20,
    startY: 300,
    wasOpen: false,
    active: false,
    width: 280, // the fallback width
    next: -280,
  });
});

/** Moves the finger through `points` from the start of `record`; the record at the end. */
function swipe(start, points) {
  let record = beginSwipe(touch(start));
  for (const [dx, dy] of points) {
    if (!record) return null;
    record = followSwipe(record, record.startX + dx, record.startY + dy, 280).record;
  }
  return record;
}

test("a closed 280-pixel drawer opens when pulled past 40%", () => {
  const cases = [
    [120, true], // offset −160 is above −168
    [100, false], // −180
    [112, false], // −168 exactly
    [400, true], // clamped at fully open
  ];
  for (const [dx, opens] of cases) {
    const record = swipe({}, [
      [12, 0],
      [dx, 4],
    ]);
    assert.equal(record.active, true);
    assert.equal(settleSwipe(record), opens, `dx ${dx}`);
  }
  assert.equal(swipe({}, [[400, 0]]).next, 0, "never beyond fully open");
});

test("an open 280-pixel drawer closes when pushed in by 35%", () => {
  const cases = [
    [-98, false], // offset −98 is on the −35% line: closes
    [-90, true],
    [-400, false],
  ];
  for (const [dx, staysOpen] of cases) {
    const record = swipe({ open: true, x: 200 }, [
      [-12, 0],
      [dx, 0],
    ]);
    assert.equal(settleSwipe(record), staysOpen, `dx ${dx}`);
  }
  assert.equal(swipe({ open: true, x: 200 }, [[-400, 0]]).next, -280, "never beyond closed");
});

test("movements that are not a drawer swipe", () => {
  assert.equal(swipe({}, [[12, 11]]), null, "mostly vertical: the content scrolls");
  assert.equal(swipe({}, [[-15, 0]]), null, "pushing a closed drawer");
  assert.equal(swipe({ open: true, x: 100 }, [[15, 0]]), null, "pulling an open drawer");
  const waiting = swipe({}, [[9, 0]]);
  assert.equal(waiting.active, false, "below 10 pixels it waits");
  assert.equal(settleSwipe(waiting), false, "an inactive swipe leaves the drawer as it was");
});

test("while active the backdrop follows the drawer", () => {
  const start = beginSwipe(touch({}));
  const moved = followSwipe(start, start.startX + 140, start.startY, 280);
  assert.deepEqual([moved.offset, moved.opacity], [-140, 0.5]);
  const width = followSwipe(start, start.startX + 50, start.startY, 200).record;
  assert.equal(width.width, 200, "the width is read again when the swipe becomes active");
});
