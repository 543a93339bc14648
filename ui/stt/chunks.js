// Long recordings cut into pieces the model can take (by the engine core, at quiet points), and
// the silence appended to each piece before its features.
import { asFloat32 } from "./typed-arrays.js";

/** The pieces of a recording: views (subarrays) on the caller's samples. */
export function chunks({ calls, heap }, audio) {
  const samples = asFloat32(audio);
  return heap.with([samples], (pointer) => {
    const ranges = heap.check(calls.vesmo_chunks(pointer, samples.length));
    try {
      return Array.from({ length: calls.vesmo_ranges_count(ranges) }, (_, i) =>
        samples.subarray(calls.vesmo_ranges_begin(ranges, i), calls.vesmo_ranges_end(ranges, i)),
      );
    } finally {
      calls.vesmo_ranges_free(ranges);
    }
  });
}

/** A new buffer: the piece followed by the core's tail of zeros; the piece is not changed. */
export function tailPad({ constants }, piece) {
  const padded = new Float32Array(piece.length + constants.TAIL_PAD_SAMPLES);
  padded.set(piece);
  return padded;
}
