// Token id lists the engine core answers (greedy CTC readings, beam search results), copied out
// and freed.

/** { ids: number[], lang: the language token id the core chose, or -1 } */
export function takeIds({ calls, heap }, handle) {
  try {
    return {
      ids: Array.from(heap.i32(calls.vesmo_ids_data(handle), calls.vesmo_ids_count(handle))),
      lang: calls.vesmo_ids_language(handle),
    };
  } finally {
    calls.vesmo_ids_free(handle);
  }
}
