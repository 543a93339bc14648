// Share of a 30 s transcription spent outside ONNX Runtime sessions (features, pass mixing,
// beam search, decoding) under node, with one compute thread: goal <= 5%.
//   node bench/engine/transcribe-share.mjs [--model DIR]
// The default model has the pinned files' sizes (made once by tools/vesmo/make_test_model.py
// --bench into build/bench-model); --model build/test-model times the small test model. The
// audio is a tone in bursts; bench/engine/speech-rtf.mjs measures speech in the browser and host.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { createTimedEngine } from "./timed-engine.js";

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
const stt = (file) => import(pathToFileURL(path.join(root, "build/ui/stt", file)).href);
const config = JSON.parse(readFileSync(path.join(modelDir, "model-config.json"), "utf8"));
const files = Object.fromEntries(
  config.files.map((f) => [f.id, new Uint8Array(readFileSync(path.join(modelDir, f.path)))]),
);
const engine = await createTimedEngine(
  {
    ort: await stt("ort.wasm.min.mjs"),
    ...(await stt("vesmo-core.js")),
    ...(await stt("model-tables.js")),
    ...(await stt("engine.js")),
  },
  files,
  1,
);

const audio = new Float32Array(30 * 16000);
for (let i = 0; i < audio.length; i++) {
  const t = i / 16000;
  audio[i] = (t % 2.5 < 2 ? 0.3 : 0.01) * Math.sin(2 * Math.PI * (150 + 50 * Math.sin(t)) * t);
}

await engine.transcribe(audio); // warm-up
const results = [];
for (let run = 0; run < 3; run++) results.push(await engine.transcribe(audio));
results.sort((a, b) => a.total - b.total);
const { total, inOrt, runs, ms } = results[1];
const outside = total - inOrt;
console.log(
  `30 s transcription (${path.relative(root, modelDir)}, beam 5, 1 thread): ` +
    `${total.toFixed(0)} ms total, ${inOrt.toFixed(0)} ms in ONNX Runtime sessions ` +
    `(runs ${JSON.stringify(runs)}, ms ${JSON.stringify(ms)}), ${outside.toFixed(0)} ms outside -> ` +
    `${((100 * outside) / total).toFixed(1)}% outside (goal <= 5%)`,
);
