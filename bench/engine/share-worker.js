// A module worker for the speed benchmark: builds the timed engine from the application's own
// `stt/` modules and answers how a warm 30 s transcription splits between ONNX Runtime and the
// rest. Message: { sttBase, files, audio, threads }.
/* global self */
import { createTimedEngine } from "./timed-engine.js";

self.addEventListener("message", async ({ data }) => {
  try {
    const module = (name) => import(new URL(name, data.sttBase).href);
    const ort = await module("ort.wasm.min.mjs");
    ort.env.wasm.wasmPaths = data.sttBase;
    const stt = {
      ort,
      ...(await module("vesmo-core.js")),
      ...(await module("model-tables.js")),
      ...(await module("engine.js")),
    };
    const engine = await createTimedEngine(stt, data.files, data.threads);
    await engine.transcribe(data.audio);
    self.postMessage({ result: await engine.transcribe(data.audio) });
  } catch (error) {
    self.postMessage({ error: String(error?.message ?? error) });
  }
});
