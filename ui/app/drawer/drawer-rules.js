// When the narrow layout applies, and the swipe that moves the narrow-screen drawer: when a touch
// may start one, when a movement becomes one, where the drawer follows the finger and whether it
// ends open. Nothing here touches the page.

export const NARROW_MAX_WIDTH = 768;
export const SHORT_MAX_HEIGHT = 520;
/** How far from the left edge a swipe on a closed drawer may start. */
export const SIDEBAR_SWIPE_EDGE = 26;
export const DECIDE_AFTER_PX = 10;
export const HORIZONTAL_RATIO = 1.2;
/** A closed drawer opens when pulled out past 40% of its width (offset above −60%). */
export const OPEN_ABOVE = -0.6;
/** An open drawer closes when pushed in by at least 35% of its width. */
export const CLOSE_AT_OR_BELOW = -0.35;
export const FALLBACK_WIDTH = 280;

/** At most 768 pixels wide, or at most 520 high while wider than high. */
export function isNarrowLayout(width, height) {
  return width <= NARROW_MAX_WIDTH || (height <= SHORT_MAX_HEIGHT && width > height);
}

const widthOr = (width, fallback) => (width > 0 ? width : fallback);

/**
 * The swipe record of a touch start, or null when the touch cannot start a swipe. `touch`:
 * { x, y, touches (fingers down), narrow, open (the drawer), width (the drawer's, 0 when it has
 * none), excluded (it starts in a field, a window, the reader or the quick search) }.
 */
export function beginSwipe({ x, y, touches, narrow, open, width, excluded }) {
  if (!narrow || touches !== 1 || excluded) return null;
  const w = widthOr(width, FALLBACK_WIDTH);
  if (open ? x > w : x > SIDEBAR_SWIPE_EDGE) return null;
  return { startX: x, startY: y, wasOpen: open, active: false, width: w, next: open ? 0 : -w };
}

/**
 * A finger's movement to (x, y). Gives `{ record }`: the record to keep (null: the movement is not
 * a drawer swipe and the record is dropped), and while active `offset` (−width … 0) and
 * `opacity` (0 … 1) of the backdrop. `width` is the drawer's width now, read when the swipe
 * becomes active.
 */
export function followSwipe(record, x, y, width = 0) {
  const dx = x - record.startX;
  const dy = y - record.startY;
  let swipe = record;
  if (!swipe.active) {
    if (Math.abs(dx) < DECIDE_AFTER_PX) return { record: swipe };
    if (Math.abs(dx) <= HORIZONTAL_RATIO * Math.abs(dy)) return { record: null };
    if (swipe.wasOpen ? dx >= 0 : dx <= 0) return { record: null };
    swipe = { ...swipe, active: true, width: widthOr(width, swipe.width) };
  }
  const w = swipe.width;
  const offset = Math.min(0, Math.max(-w, (swipe.wasOpen ? 0 : -w) + dx));
  return { record: { ...swipe, next: offset }, offset, opacity: 1 + offset / w };
}

/** Whether the drawer ends open when the finger lifts; an inactive swipe leaves it as it was. */
export function settleSwipe(record) {
  if (!record.active) return record.wasOpen;
  // Open stays open above the closing line; closed opens above the opening line.
  const limit = record.wasOpen ? CLOSE_AT_OR_BELOW : OPEN_ABOVE;
  return record.next > limit * record.width;
}
