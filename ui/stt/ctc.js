// The greedy CTC reading of the encoder's per-frame log-probabilities, by the engine core.
import { takeIds } from "./core-ids.js";
import { asFloat32 } from "./typed-arrays.js";

/** Best token per frame, repeats merged and blanks dropped; logp is T × V, row-major. */
export function ctcGreedyIds(core, logp, T, V, blank) {
  const { calls, heap } = core;
  const values = asFloat32(logp);
  return heap.with([values], (p) =>
    takeIds(core, heap.check(calls.vesmo_ctc_greedy(p, values.length, T, V, blank))),
  ).ids;
}
