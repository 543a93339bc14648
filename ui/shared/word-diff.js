// Word-level differences between two texts: which words of the newer text were added and which of
// the older one removed. The persistence worker counts them for each version it records; the
// history window marks them in its preview. Line breaks travel as tokens of their own, so that a
// preview keeps its paragraphs, but they are never counted as words.

export const LINE_BREAK = "\n";

// Past this many differing edits the exact diff costs more than it tells: a text rewritten from
// end to end is shown as all removed and all added.
const MAX_EDITS = 1200;

/** The words of a text in order, with each run of line breaks as one LINE_BREAK token. */
export function tokensOf(text) {
  const tokens = [];
  for (const line of String(text ?? "").split(/\n+/)) {
    const words = line.split(/\s+/).filter((w) => w !== "");
    if (words.length === 0) continue;
    if (tokens.length > 0) tokens.push(LINE_BREAK);
    for (const w of words) tokens.push(w);
  }
  return tokens;
}

export const wordCount = (tokens) => tokens.reduce((n, t) => (t === LINE_BREAK ? n : n + 1), 0);

/**
 * The edit path of the middle part (after the common start and end are cut off), Myers' greedy
 * algorithm: the positions reached per step are kept so that the path can be walked back. Null
 * when it would take more than MAX_EDITS edits.
 */
function middlePath(a, b) {
  const n = a.length;
  const m = b.length;
  const max = Math.min(n + m, MAX_EDITS);
  const offset = max + 1;
  let v = new Int32Array(2 * max + 3);
  const trace = [];
  for (let d = 0; d <= max; d += 1) {
    trace.push(v.slice(offset - d - 1, offset + d + 2));
    const next = v.slice();
    for (let k = -d; k <= d; k += 2) {
      let x =
        k === -d || (k !== d && v[offset + k - 1] < v[offset + k + 1])
          ? v[offset + k + 1]
          : v[offset + k - 1] + 1;
      let y = x - k;
      while (x < n && y < m && a[x] === b[y]) {
        x += 1;
        y += 1;
      }
      next[offset + k] = x;
      if (x >= n && y >= m) return backtrack(trace, a, b, d, k);
    }
    v = next;
  }
  return null;
}

/** The parts of the path found at step `d` on diagonal `k`, from the end back to the start. */
function backtrack(trace, a, b, d, k) {
  const parts = [];
  let x = a.length;
  let y = b.length;
  for (let step = d; step > 0; step -= 1) {
    const v = trace[step];
    // trace[step] holds diagonals -step-1 … step+1 of the positions before that step.
    const at = (diag) => v[diag + step + 1];
    const down = k === -step || (k !== step && at(k - 1) < at(k + 1));
    const prevK = down ? k + 1 : k - 1;
    const prevX = at(prevK);
    const prevY = prevX - prevK;
    while (x > prevX + (down ? 0 : 1) && y > prevY + (down ? 1 : 0)) {
      x -= 1;
      y -= 1;
      parts.push(["same", a[x]]);
    }
    if (down) {
      y -= 1;
      parts.push(["added", b[y]]);
    } else {
      x -= 1;
      parts.push(["removed", a[x]]);
    }
    k = prevK;
  }
  while (x > 0 && y > 0) {
    x -= 1;
    y -= 1;
    parts.push(["same", a[x]]);
  }
  return parts.reverse();
}

/**
 * The tokens of both texts in reading order, each as [kind, token] with kind "same", "removed"
 * (only in `before`) or "added" (only in `after`).
 */
export function diffTokens(before, after) {
  let start = 0;
  while (start < before.length && start < after.length && before[start] === after[start])
    start += 1;
  let endA = before.length;
  let endB = after.length;
  while (endA > start && endB > start && before[endA - 1] === after[endB - 1]) {
    endA -= 1;
    endB -= 1;
  }
  const a = before.slice(start, endA);
  const b = after.slice(start, endB);
  const middle = middlePath(a, b) ?? [
    ...a.map((t) => ["removed", t]),
    ...b.map((t) => ["added", t]),
  ];
  return [
    ...before.slice(0, start).map((t) => ["same", t]),
    ...middle,
    ...before.slice(endA).map((t) => ["same", t]),
  ];
}

/** How many words `after` added to `before` and how many it removed. */
export function changeCounts(before, after) {
  let added = 0;
  let removed = 0;
  for (const [kind, token] of diffTokens(before, after)) {
    if (token === LINE_BREAK) continue;
    if (kind === "added") added += 1;
    else if (kind === "removed") removed += 1;
  }
  return { added, removed };
}
