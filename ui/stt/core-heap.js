// Copies in and out of the engine core's WebAssembly memory, and its failure messages. Views
// are made fresh for every use, because a call that allocates may grow (and so replace) the
// memory buffer.

const textDecoder = new TextDecoder();

export class Heap {
  constructor(calls) {
    this.calls = calls;
  }

  bytes(pointer, length) {
    return new Uint8Array(this.calls.memory.buffer, pointer, length);
  }

  f32(pointer, length) {
    return new Float32Array(this.calls.memory.buffer, pointer, length);
  }

  f64(pointer, length) {
    return new Float64Array(this.calls.memory.buffer, pointer, length);
  }

  i32(pointer, length) {
    return new Int32Array(this.calls.memory.buffer, pointer, length);
  }

  text(pointer, length) {
    return textDecoder.decode(this.bytes(pointer, length));
  }

  // Copies a typed array into fresh module memory; the caller frees it.
  copyIn(array) {
    const pointer = this.calls.vesmo_alloc(array.byteLength);
    this.bytes(pointer, array.byteLength).set(
      new Uint8Array(array.buffer, array.byteOffset, array.byteLength),
    );
    return pointer;
  }

  // Runs fn(pointers…) with each array copied in, and frees them afterwards.
  with(arrays, fn) {
    const pointers = arrays.map((a) => this.copyIn(a));
    try {
      return fn(...pointers);
    } finally {
      for (const p of pointers) this.calls.vesmo_free(p);
    }
  }

  /** The core's message for the call that just failed. */
  error() {
    return new Error(this.text(this.calls.vesmo_error(), this.calls.vesmo_error_length()));
  }

  // A handle from a function that answers null (0) on failure.
  check(handle) {
    if (!handle) throw this.error();
    return handle;
  }
}
