// The model's vocabulary (spm.model) read by the engine core, and token ids decoded to text.
import { asBytes, int32s } from "./typed-arrays.js";

export class SpeechPieces {
  constructor(core, model) {
    const { calls, heap } = core;
    const bytes = asBytes(model);
    this.core = core;
    this.handle = heap.with([bytes], (p) => heap.check(calls.vesmo_pieces_new(p, bytes.length)));
    const size = calls.vesmo_pieces_size(this.handle);
    this.pieces = [];
    this.byteOf = new Map();
    for (let id = 0; id < size; id++) {
      const text = calls.vesmo_pieces_text(this.handle, id);
      this.pieces.push(heap.text(text, calls.vesmo_pieces_text_length(this.handle, id)));
      const byte = calls.vesmo_pieces_byte(this.handle, id);
      if (byte >= 0) this.byteOf.set(id, byte);
    }
  }

  get size() {
    return this.pieces.length;
  }

  /** The text of `ids`, leaving out the ids in `control`. */
  decode(ids, control = []) {
    const { calls, heap } = this.core;
    return heap.with([int32s(ids), int32s(control)], (i, c) => {
      const text = calls.vesmo_pieces_decode(this.handle, i, ids.length, c, control.length);
      try {
        return heap.text(calls.vesmo_text_data(text), calls.vesmo_text_length(text));
      } finally {
        calls.vesmo_text_free(text);
      }
    });
  }

  dispose() {
    if (this.handle) this.core.calls.vesmo_pieces_free(this.handle);
    this.handle = 0;
  }
}
