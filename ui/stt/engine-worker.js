// The recognition worker: owns ONNX Runtime and the engine, takes one init or transcribe job at
// a time in arrival order, and answers with ready / progress / result / error messages.
import * as ort from "./ort.wasm.min.mjs";
import { chunks, tailPad } from "./chunks.js";
import { ctcGreedyIds } from "./ctc.js";
import { DEFAULT_LANG, Engine, joinTexts } from "./engine.js";
import { loadModelTables } from "./model-tables.js";
import { asBytes } from "./typed-arrays.js";
import { loadVesmoCore } from "./vesmo-core.js";

const GRAPHS = ["pre", "pass", "post", "decoder"];
const HERE = new URL("./", import.meta.url).href;

const state = {
  core: null,
  engine: null,
  generation: 0, // counts disposals, so an initialisation outlived by one is discarded
  memory: null, // the decoder's encoder-state tensor for the piece being decoded
  initPromise: null,
  queue: Promise.resolve(),
};

function post(message) {
  self.postMessage(message);
}

function progress(id, value, label) {
  post({ type: "progress", id, value: Math.min(1, Math.max(0, value)), label });
}

function errorText(error) {
  return error?.message ?? String(error);
}

function configureRuntime(threads) {
  ort.env.wasm.numThreads = threads > 0 ? threads : 1;
  ort.env.wasm.simd = true;
  ort.env.wasm.wasmPaths = HERE;
  ort.env.logLevel = "error";
}

function runDecoder(tokens, K, S, L) {
  const rows = new BigInt64Array(K * L);
  for (let k = 0; k < K; k++) {
    for (let j = 0; j < L; j++) rows[k * L + j] = BigInt(tokens[k * S + j]);
  }
  return state.engine.sessions.decoder
    .run({ tokens: new ort.Tensor("int64", rows, [K, L]), memory: state.memory })
    .then((out) => out.logits.data);
}

async function initialise(message) {
  const started = performance.now();
  const generation = state.generation;
  const files = message.files ?? {};
  configureRuntime(message.threads);
  state.core ??= await loadVesmoCore();
  const sessions = {};
  try {
    for (const [i, name] of GRAPHS.entries()) {
      progress(null, i / 5, `Ses motoru hazırlanıyor… (${i + 1}/4)`);
      if (!files[name]) throw new Error(`Model dosyası eksik: ${name}`);
      sessions[name] = await ort.InferenceSession.create(asBytes(files[name]), {
        executionProviders: ["wasm"],
        graphOptimizationLevel: "all",
        logSeverityLevel: 3,
      });
      files[name] = null; // the graph's bytes are not held twice
    }
    progress(null, 0.9, "Ses tanıma modeli yükleniyor…");
    const tables = await loadModelTables(state.core, files.fbank, files.passes);
    const meta = JSON.parse(new TextDecoder().decode(files.engine));
    const engine = new Engine(state.core, {
      ort,
      sessions,
      meta,
      tables,
      spmBuffer: files.spm,
      runDecoder,
    });
    if (generation !== state.generation) {
      engine.dispose();
      throw new Error("Ses motoru kapatıldı");
    }
    state.engine = engine;
  } catch (error) {
    await Promise.all(Object.values(sessions).map((s) => s.release().catch(() => {})));
    throw error;
  }
  progress(null, 1, "Hazır");
  return Math.round(performance.now() - started);
}

async function init(message) {
  if (state.engine) {
    post({ type: "ready", ms: 0 });
    return;
  }
  if (!state.initPromise) {
    state.initPromise = initialise(message);
    state.initPromise.catch(() => {
      state.initPromise = null;
    });
  }
  post({ type: "ready", ms: await state.initPromise });
}

async function transcribe(message) {
  const { id } = message;
  const engine = state.engine;
  if (!engine) throw new Error("Ses motoru hazır değil");
  const audio =
    message.audio instanceof ArrayBuffer
      ? new Float32Array(message.audio)
      : message.audio instanceof Float32Array
        ? message.audio
        : new Float32Array(0);
  if (audio.length === 0) throw new Error("Ses verisi boş");
  const { core } = state;
  const { SAMPLE_RATE, DEFAULT_BEAM, CTC_WEIGHT } = core.constants;
  const started = performance.now();
  const seconds = audio.length / SAMPLE_RATE;
  const pieces = chunks(core, audio);
  const n = pieces.length;
  const lang = message.lang || DEFAULT_LANG;
  const beam = message.beam || DEFAULT_BEAM;
  const texts = [];
  for (let i = 0; i < n; i++) {
    const report = (f, label) =>
      progress(id, i / n + f / n, n > 1 ? `${label} (${i + 1}/${n})` : label);
    const enc = await engine.encode(tailPad(core, pieces[i]), (stage, fraction) => {
      if (stage === "features") report(0.03, "Ses çözümleniyor…");
      else report(0.05 + 0.5 * fraction, "Ses işleniyor…");
    });
    let ids;
    if (message.mode === "ctc") {
      ids = ctcGreedyIds(core, enc.logp, enc.T, enc.V, engine.sp.pad);
      report(0.95, "Yazıya çevriliyor…");
    } else {
      state.memory = new ort.Tensor("float32", enc.h, [1, enc.Tp, enc.D]);
      try {
        const found = await engine.beam.search(
          enc.h,
          enc.Tp,
          enc.logp,
          enc.T,
          enc.V,
          beam,
          lang,
          CTC_WEIGHT,
          (step, maxSteps) => report(0.55 + (0.42 * step) / maxSteps, "Yazıya çevriliyor…"),
        );
        ids = found.ids;
      } finally {
        state.memory = null;
      }
    }
    const text = engine.decodeIds(ids);
    if (text) texts.push(text);
  }
  progress(id, 1, "Tamamlandı");
  const ms = Math.round(performance.now() - started);
  post({
    type: "result",
    id,
    text: joinTexts(texts),
    ms,
    rtf: seconds ? ms / 1000 / seconds : null,
    seconds,
    chunks: n,
  });
}

function dispose() {
  const engine = state.engine;
  state.generation++;
  state.engine = null;
  state.memory = null;
  state.initPromise = null;
  if (engine) {
    engine.dispose();
    for (const session of Object.values(engine.sessions)) session.release().catch(() => {});
  }
  post({ type: "disposed" });
}

function enqueue(job, id) {
  state.queue = state.queue
    .then(job)
    .catch((error) => post({ type: "error", id, message: errorText(error) }));
}

self.addEventListener("message", (event) => {
  const message = event.data ?? {};
  switch (message.type) {
    case "init":
      enqueue(() => init(message), null);
      break;
    case "transcribe":
      enqueue(() => transcribe(message), message.id ?? null);
      break;
    case "dispose":
      dispose();
      break;
    default:
      break;
  }
});
