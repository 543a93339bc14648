// NPZ archives and their NPY arrays, read by the engine core: stored members stay views on the
// archive, deflated members are inflated by the platform's DecompressionStream.
import { asBytes } from "./typed-arrays.js";

async function inflateRaw(bytes) {
  let stream;
  try {
    stream = new DecompressionStream("deflate-raw");
  } catch {
    throw new Error("npz: sıkıştırılmış giriş desteklenmiyor");
  }
  try {
    const inflated = new Response(new Blob([bytes]).stream().pipeThrough(stream));
    return new Uint8Array(await inflated.arrayBuffer());
  } catch {
    throw new Error("npz: sıkıştırılmış giriş bozuk");
  }
}

/** Member name → bytes; stored members are views into `archive`. */
export async function unzipEntries({ calls, heap }, archive) {
  const bytes = asBytes(archive);
  const members = heap.with([bytes], (pointer) => {
    const zip = heap.check(calls.vesmo_zip_list(pointer, bytes.length));
    try {
      return Array.from({ length: calls.vesmo_zip_count(zip) }, (_, i) => ({
        name: heap.text(calls.vesmo_zip_name(zip, i), calls.vesmo_zip_name_length(zip, i)),
        method: calls.vesmo_zip_method(zip, i),
        offset: calls.vesmo_zip_offset(zip, i, pointer),
        size: calls.vesmo_zip_size(zip, i),
      }));
    } finally {
      calls.vesmo_zip_free(zip);
    }
  });
  const entries = new Map();
  for (const m of members) {
    const data = bytes.subarray(m.offset, m.offset + m.size);
    entries.set(m.name, m.method === 0 ? data : await inflateRaw(data));
  }
  return entries;
}

/** { data: Float32Array | Float64Array, shape: number[] } */
export function parseNpy({ calls, heap }, member) {
  const bytes = asBytes(member);
  return heap.with([bytes], (pointer) => {
    const array = heap.check(calls.vesmo_npy_parse(pointer, bytes.length));
    try {
      const count = calls.vesmo_npy_count(array);
      const data = calls.vesmo_npy_data(array);
      const shape = Array.from({ length: calls.vesmo_npy_ndim(array) }, (_, i) =>
        calls.vesmo_npy_dim(array, i),
      );
      const values =
        calls.vesmo_npy_item_size(array) === 4 ? heap.f32(data, count) : heap.f64(data, count);
      return { data: values.slice(), shape };
    } finally {
      calls.vesmo_npy_free(array);
    }
  });
}
