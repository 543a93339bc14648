// Long work over many pieces, done in slices that each end within a time budget, handing the
// thread back between slices so the window keeps answering input and drawing progress.

const SLICE_MS = 12;

export const giveWay = () => new Promise((resolve) => setTimeout(resolve, 0));

/**
 * Calls `work(piece, index)` for each piece in order and resolves with the results. `onProgress`
 * hears (done, total) after each slice; `signal` (an AbortSignal) stops it between pieces with
 * its reason.
 */
export async function mapInSlices(pieces, work, { onProgress, signal, sliceMs = SLICE_MS } = {}) {
  const results = new Array(pieces.length);
  let sliceStart = performance.now();
  for (let i = 0; i < pieces.length; i += 1) {
    signal?.throwIfAborted();
    results[i] = work(pieces[i], i);
    if (performance.now() - sliceStart >= sliceMs) {
      onProgress?.(i + 1, pieces.length);
      await giveWay();
      sliceStart = performance.now();
    }
  }
  signal?.throwIfAborted();
  onProgress?.(pieces.length, pieces.length);
  return results;
}
