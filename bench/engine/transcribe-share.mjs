// Share of a 30 s transcription spent outside ONNX Runtime sessions (features, pass mixing,
// beam search, decoding): goal <= 5%. Runs the engine core and onnxruntime-web under node with
// one compute thread, as the desktop worker does.
//   node bench/engine/transcribe-share.mjs [--model DIR]
// The default model is the timing-scale one (made once by tools/vesmo/make_test_model.py
// --bench into build/bench-model); --model build/test-model times the small test model.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const at = process.argv.indexOf("--model");
const modelDir = at > 0 ? path.resolve(process.argv[at + 1]) : path.join(root, "build/bench-model");
if (!existsSync(path.join(modelDir, "model-config.json"))) {
  execFileSync("/usr/bin/python3", [
    path.join(root, "tools/vesmo/make_test_model.py"),
    modelDir,
    "--bench",
  ]);
}
const stt = (file) => pathToFileURL(path.join(root, "build/ui/stt", file)).href;
const ort = await import(stt("ort.wasm.min.mjs"));
const { loadVesmoCore } = await import(stt("vesmo-core.js"));
const { loadModelTables } = await import(stt("model-tables.js"));
const { Engine } = await import(stt("engine.js"));
const read = (file) => new Uint8Array(readFileSync(path.join(modelDir, file)));

ort.env.wasm.numThreads = 1;
ort.env.logLevel = "error";
const timing = { ort: 0, runs: {} };
const sessions = {};
for (const [name, file] of [
  ["pre", "int8/encoder_pre.onnx"],
  ["pass", "int8/encoder_pass.onnx"],
  ["post", "int8/encoder_post.onnx"],
  ["decoder", "int8/decoder.onnx"],
]) {
  const session = await ort.InferenceSession.create(read(file), {
    executionProviders: ["wasm"],
    graphOptimizationLevel: "all",
  });
  sessions[name] = {
    async run(feeds) {
      const start = performance.now();
      try {
        return await session.run(feeds);
      } finally {
        timing.ort += performance.now() - start;
        timing.runs[name] = (timing.runs[name] ?? 0) + 1;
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
  meta: JSON.parse(new TextDecoder().decode(read("engine.json"))),
  tables: await loadModelTables(core, read("fbank.npz"), read("passes.npz")),
  spmBuffer: read("spm.model"),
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
    const tokensTensor = new ort.Tensor("int64", rows, [K, L]);
    return (await sessions.decoder.run({ tokens: tokensTensor, memory })).logits.data;
  },
});

const audio = new Float32Array(30 * 16000);
for (let i = 0; i < audio.length; i++) {
  const t = i / 16000;
  audio[i] = (t % 2.5 < 2 ? 0.3 : 0.01) * Math.sin(2 * Math.PI * (150 + 50 * Math.sin(t)) * t);
}

await engine.transcribe(audio, { lang: "tr", beam: 5 }); // warm-up
const results = [];
for (let run = 0; run < 3; run++) {
  timing.ort = 0;
  timing.runs = {};
  const start = performance.now();
  await engine.transcribe(audio, { lang: "tr", beam: 5 });
  const total = performance.now() - start;
  results.push({ total, ort: timing.ort, runs: { ...timing.runs } });
}
results.sort((a, b) => a.total - b.total);
const { total, ort: inOrt, runs } = results[1];
const outside = total - inOrt;
console.log(
  `30 s transcription (${path.relative(root, modelDir)}, beam 5, 1 thread): ` +
    `${total.toFixed(0)} ms total, ${inOrt.toFixed(0)} ms in ONNX Runtime sessions ` +
    `(${JSON.stringify(runs)}), ${outside.toFixed(0)} ms outside -> ` +
    `${((100 * outside) / total).toFixed(1)}% outside (goal <= 5%)`,
);
