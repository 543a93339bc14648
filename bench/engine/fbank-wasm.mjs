// Fbank of the WebAssembly engine core under node on 30 s of audio (plus the tail pad).
// Goal: >= 500x real time.   node bench/engine/fbank-wasm.mjs
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const stt = (file) => pathToFileURL(path.join(root, "build/ui/stt", file)).href;
const { loadVesmoCore } = await import(stt("vesmo-core.js"));
const { loadModelTables } = await import(stt("model-tables.js"));
const { Fbank } = await import(stt("fbank.js"));
const { tailPad } = await import(stt("chunks.js"));
const core = await loadVesmoCore();
const model = (name) => readFileSync(path.join(root, "build/test-model", name));
const fbank = new Fbank(core, await loadModelTables(core, model("fbank.npz"), model("passes.npz")));

const audio = new Float32Array(30 * 16000);
let seed = 1;
for (let i = 0; i < audio.length; i++) {
  seed = (seed * 1103515245 + 12345) % 2 ** 31;
  const t = i / 16000;
  const noise = (seed / 2 ** 31 - 0.5) * 0.1;
  audio[i] = 0.3 * Math.sin(2 * Math.PI * 180 * t) * Math.sin(Math.PI * t) + noise;
}
const padded = tailPad(core, audio);

for (let i = 0; i < 5; i++) fbank.compute(padded);
const runs = [];
const until = performance.now() + 3000;
while (performance.now() < until || runs.length < 20) {
  const start = performance.now();
  fbank.compute(padded);
  runs.push(performance.now() - start);
}
runs.sort((a, b) => a - b);
const median = runs[Math.floor(runs.length / 2)];
console.log(
  `Fbank (WebAssembly, node ${process.version}) 30 s: median ${median.toFixed(2)} ms, ` +
    `best ${runs[0].toFixed(2)} ms over ${runs.length} runs -> ` +
    `${(30000 / median).toFixed(0)}x real time (goal 500x)`,
);
