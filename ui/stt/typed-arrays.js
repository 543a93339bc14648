// Typed-array views of the caller's data in the shapes the engine core's calls take.

/** A Uint8Array view of bytes given as a buffer or any typed array (no copy). */
export function asBytes(data) {
  if (data instanceof Uint8Array) return data;
  if (ArrayBuffer.isView(data)) {
    return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  }
  return new Uint8Array(data);
}

/** Samples as 32-bit floats; a Float32Array is used as it is. */
export function asFloat32(data) {
  return data instanceof Float32Array ? data : Float32Array.from(data);
}

/** Token ids as 32-bit integers; anything that is not an integer becomes -1, which no token is. */
export function int32s(values) {
  return Int32Array.from(values, (v) => (Number.isInteger(v) ? v : -1));
}
