// The filter-bank feature extractor of the engine core: rows of two stacked 80-band log-mel
// frames, computed with the window and mel matrix of the model tables.
import { asFloat32 } from "./typed-arrays.js";

export class Fbank {
  constructor(core, tables) {
    const { calls, heap } = core;
    const window = Float64Array.from(tables.window);
    const mel = Float64Array.from(tables.mel);
    this.core = core;
    this.handle = heap.with([window, mel], (w, m) =>
      heap.check(
        calls.vesmo_fbank_new(w, window.length, m, mel.length, tables.melRows, tables.melCols),
      ),
    );
  }

  /** { data: Float32Array (frames × feature width), frames } */
  compute(wav) {
    const { calls, heap, constants } = this.core;
    const samples = asFloat32(wav);
    return heap.with([samples], (pointer) => {
      const features = calls.vesmo_fbank_compute(this.handle, pointer, samples.length);
      try {
        const frames = calls.vesmo_features_frames(features);
        const data = heap
          .f32(calls.vesmo_features_data(features), frames * constants.FEATURE_WIDTH)
          .slice();
        return { data, frames };
      } finally {
        calls.vesmo_features_free(features);
      }
    });
  }

  dispose() {
    if (this.handle) this.core.calls.vesmo_fbank_free(this.handle);
    this.handle = 0;
  }
}
