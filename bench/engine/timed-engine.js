// The recognition engine built as the worker builds it, with every ONNX Runtime session run timed,
// so that a transcription's time splits into the runtime's share and the rest (features, pass
// mixing, beam search, decoding). Runs under node and in a browser or host worker alike.
//   stt: the modules of the built `stt/` folder ({ ort, loadVesmoCore, loadModelTables, Engine });
//   files: file id → bytes of the eight model files.

const GRAPHS = ["pre", "pass", "post", "decoder"];

export async function createTimedEngine(stt, files, threads) {
  const { ort, loadVesmoCore, loadModelTables, Engine } = stt;
  ort.env.wasm.numThreads = threads;
  ort.env.logLevel = "error";
  const timing = { ort: 0, runs: {}, ms: {} };
  const sessions = {};
  for (const name of GRAPHS) {
    const session = await ort.InferenceSession.create(files[name], {
      executionProviders: ["wasm"],
      graphOptimizationLevel: "all",
    });
    sessions[name] = {
      async run(feeds) {
        const start = performance.now();
        try {
          return await session.run(feeds);
        } finally {
          const spent = performance.now() - start;
          timing.ort += spent;
          timing.runs[name] = (timing.runs[name] ?? 0) + 1;
          timing.ms[name] = (timing.ms[name] ?? 0) + spent;
        }
      },
    };
  }
  const core = await loadVesmoCore();
  let memory = null;
  let memoryOf = null;
  const engine = new Engine(core, {
    ort,
    sessions,
    meta: JSON.parse(new TextDecoder().decode(files.engine)),
    tables: await loadModelTables(core, files.fbank, files.passes),
    spmBuffer: files.spm,
    // As the worker: the memory tensor is made once per piece, not per step.
    async runDecoder(tokens, K, S, L, h, Tp) {
      if (memoryOf !== h) {
        memory = new ort.Tensor("float32", h, [1, Tp, h.length / Tp]);
        memoryOf = h;
      }
      const rows = new BigInt64Array(K * L);
      for (let k = 0; k < K; k++) {
        for (let j = 0; j < L; j++) rows[k * L + j] = BigInt(tokens[k * S + j]);
      }
      const input = new ort.Tensor("int64", rows, [K, L]);
      return (await sessions.decoder.run({ tokens: input, memory })).logits.data;
    },
  });

  /** One timed transcription: total and in-runtime milliseconds, and the runs and milliseconds of
   * each graph. */
  async function transcribe(audio, options = { lang: "tr", beam: 5 }) {
    timing.ort = 0;
    timing.runs = {};
    timing.ms = {};
    const start = performance.now();
    await engine.transcribe(audio, options);
    const ms = Object.fromEntries(Object.entries(timing.ms).map(([k, v]) => [k, Math.round(v)]));
    return { total: performance.now() - start, inOrt: timing.ort, runs: { ...timing.runs }, ms };
  }

  return { transcribe };
}
