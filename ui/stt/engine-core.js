// VesmoCore: the speech engine core over its WebAssembly module (features, model-file readers,
// vocabulary, CTC, beam search) and the recognition engine that drives ONNX Runtime with it.

const WASM_URL = new URL("./vesmo-core.wasm", import.meta.url);

export const SAMPLE_RATE = 16000;
export const WIN = 400;
export const HOP = 160;
export const NFFT = 512;
export const MELS = 80;
export const EPS = 1.192092955078125e-7;
export const TAIL_PAD_S = 0.4;
export const TAIL_PAD_SAMPLES = Math.round(TAIL_PAD_S * SAMPLE_RATE);
export const FEATURE_WIDTH = 2 * MELS;
export const NEG = -1e30;
export const MAX_REPEAT_RUN = 6;
export const RUNAWAY_RATIO = 1.5;
export const RUNAWAY_SLACK = 10;
export const RUNAWAY_SLACK_SHORT = 4;
export const RUNAWAY_SHORT = 8;
export const PREFIX_LENGTH = 3;
export const DEFAULT_MAX_POSITIONS = 448;
export const DEFAULT_BEAM = 5;
export const CTC_WEIGHT = 0.3;
export const DEFAULT_LANG = "mix";

async function fetchBytes(url) {
  if (url.protocol === "file:") {
    const { readFile } = await import("node:fs/promises");
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`Ses motoru yüklenemedi (${response.status})`);
  return new Uint8Array(await response.arrayBuffer());
}

// Imports of the standalone module: it may only abort or report memory growth.
function moduleImports(module) {
  const imports = {};
  for (const { module: space, name } of WebAssembly.Module.imports(module)) {
    imports[space] ??= {};
    imports[space][name] =
      name === "emscripten_notify_memory_growth"
        ? () => {}
        : () => {
            throw new Error(`vesmo-core: ${name}`);
          };
  }
  return imports;
}

const textDecoder = new TextDecoder();

// Copies in and out of the module's memory. Views are made fresh for every use, because a
// call that allocates may grow (and so replace) the memory buffer.
class Heap {
  constructor(exports) {
    this.x = exports;
  }

  bytes(pointer, length) {
    return new Uint8Array(this.x.memory.buffer, pointer, length);
  }

  f32(pointer, length) {
    return new Float32Array(this.x.memory.buffer, pointer, length);
  }

  f64(pointer, length) {
    return new Float64Array(this.x.memory.buffer, pointer, length);
  }

  i32(pointer, length) {
    return new Int32Array(this.x.memory.buffer, pointer, length);
  }

  text(pointer, length) {
    return textDecoder.decode(this.bytes(pointer, length));
  }

  // Copies a typed array into fresh module memory; the caller frees it.
  copyIn(array) {
    const pointer = this.x.vesmo_alloc(array.byteLength);
    this.bytes(pointer, array.byteLength).set(
      new Uint8Array(array.buffer, array.byteOffset, array.byteLength),
    );
    return pointer;
  }

  // Runs fn(pointers…) with each array copied in, and frees them afterwards.
  with(arrays, fn) {
    const pointers = arrays.map((a) => this.copyIn(a));
    try {
      return fn(...pointers);
    } finally {
      for (const p of pointers) this.x.vesmo_free(p);
    }
  }

  error() {
    return new Error(this.text(this.x.vesmo_error(), this.x.vesmo_error_length()));
  }

  // A handle from a function that answers null (0) on failure.
  check(handle) {
    if (!handle) throw this.error();
    return handle;
  }
}

/** A Uint8Array view of bytes given as a buffer or any typed array (no copy). */
export function asBytes(data) {
  if (data instanceof Uint8Array) return data;
  if (ArrayBuffer.isView(data)) {
    return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  }
  return new Uint8Array(data);
}

function asFloat32(data) {
  return data instanceof Float32Array ? data : Float32Array.from(data);
}

function int32s(values) {
  return Int32Array.from(values, (v) => (Number.isInteger(v) ? v : -1));
}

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

function createCore(exports) {
  const heap = new Heap(exports);
  const x = exports;

  /** Member name → bytes; stored members are views into `archive`. */
  async function unzipEntries(archive) {
    const bytes = asBytes(archive);
    const members = heap.with([bytes], (pointer) => {
      const zip = heap.check(x.vesmo_zip_list(pointer, bytes.length));
      try {
        return Array.from({ length: x.vesmo_zip_count(zip) }, (_, i) => ({
          name: heap.text(x.vesmo_zip_name(zip, i), x.vesmo_zip_name_length(zip, i)),
          method: x.vesmo_zip_method(zip, i),
          offset: x.vesmo_zip_offset(zip, i, pointer),
          size: x.vesmo_zip_size(zip, i),
        }));
      } finally {
        x.vesmo_zip_free(zip);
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
  function parseNpy(member) {
    const bytes = asBytes(member);
    return heap.with([bytes], (pointer) => {
      const array = heap.check(x.vesmo_npy_parse(pointer, bytes.length));
      try {
        const count = x.vesmo_npy_count(array);
        const data = x.vesmo_npy_data(array);
        const shape = Array.from({ length: x.vesmo_npy_ndim(array) }, (_, i) =>
          x.vesmo_npy_dim(array, i),
        );
        const values =
          x.vesmo_npy_item_size(array) === 4 ? heap.f32(data, count) : heap.f64(data, count);
        return { data: values.slice(), shape };
      } finally {
        x.vesmo_npy_free(array);
      }
    });
  }

  async function loadModelTables(fbankNpz, passesNpz) {
    const fbank = await unzipEntries(fbankNpz);
    const passes = await unzipEntries(passesNpz);
    const member = (entries, name) => {
      const bytes = entries.get(name);
      if (!bytes) throw new Error(`npz: üye bulunamadı: ${name}`);
      return bytes;
    };
    const members = [
      member(fbank, "window.npy"),
      member(fbank, "mel.npy"),
      member(passes, "gates.npy"),
      member(passes, "pass_embed.npy"),
    ];
    return heap.with(members, (w, m, g, e) => {
      const t = heap.check(
        x.vesmo_tables_from_npy(
          w,
          members[0].length,
          m,
          members[1].length,
          g,
          members[2].length,
          e,
          members[3].length,
        ),
      );
      try {
        const melRows = x.vesmo_tables_mel_rows(t);
        const melCols = x.vesmo_tables_mel_cols(t);
        const passCount = x.vesmo_tables_pass_count(t);
        const passDim = x.vesmo_tables_pass_dim(t);
        return {
          window: heap.f64(x.vesmo_tables_window(t), WIN).slice(),
          mel: heap.f64(x.vesmo_tables_mel(t), melRows * melCols).slice(),
          melRows,
          melCols,
          gates: heap.f32(x.vesmo_tables_gates(t), x.vesmo_tables_gate_count(t)).slice(),
          passEmbed: heap.f32(x.vesmo_tables_pass_embed(t), passCount * passDim).slice(),
          passCount,
          passDim,
        };
      } finally {
        x.vesmo_tables_free(t);
      }
    });
  }

  class Fbank {
    constructor(tables) {
      const window = Float64Array.from(tables.window);
      const mel = Float64Array.from(tables.mel);
      this.handle = heap.with([window, mel], (w, m) =>
        heap.check(
          x.vesmo_fbank_new(w, window.length, m, mel.length, tables.melRows, tables.melCols),
        ),
      );
    }

    /** { data: Float32Array (frames × 160), frames } */
    compute(wav) {
      const samples = asFloat32(wav);
      return heap.with([samples], (pointer) => {
        const features = x.vesmo_fbank_compute(this.handle, pointer, samples.length);
        try {
          const frames = x.vesmo_features_frames(features);
          const data = heap.f32(x.vesmo_features_data(features), frames * FEATURE_WIDTH).slice();
          return { data, frames };
        } finally {
          x.vesmo_features_free(features);
        }
      });
    }

    dispose() {
      if (this.handle) x.vesmo_fbank_free(this.handle);
      this.handle = 0;
    }
  }

  /** Pieces of a long recording: views (subarrays) on the caller's samples. */
  function chunks(audio, maxS = 25, limitS = 30, searchS = 4, sr = SAMPLE_RATE) {
    const samples = asFloat32(audio);
    return heap.with([samples], (pointer) => {
      const ranges = heap.check(
        x.vesmo_chunks(pointer, samples.length, maxS, limitS, searchS, sr),
      );
      try {
        return Array.from({ length: x.vesmo_ranges_count(ranges) }, (_, i) =>
          samples.subarray(x.vesmo_ranges_begin(ranges, i), x.vesmo_ranges_end(ranges, i)),
        );
      } finally {
        x.vesmo_ranges_free(ranges);
      }
    });
  }

  function tailPad(piece) {
    const padded = new Float32Array(piece.length + TAIL_PAD_SAMPLES);
    padded.set(piece);
    return padded;
  }

  class SpeechPieces {
    constructor(model) {
      const bytes = asBytes(model);
      this.handle = heap.with([bytes], (p) => heap.check(x.vesmo_pieces_new(p, bytes.length)));
      const size = x.vesmo_pieces_size(this.handle);
      this.pieces = [];
      this.types = [];
      this.byteOf = new Map();
      for (let id = 0; id < size; id++) {
        const text = x.vesmo_pieces_text(this.handle, id);
        this.pieces.push(heap.text(text, x.vesmo_pieces_text_length(this.handle, id)));
        this.types.push(x.vesmo_pieces_type(this.handle, id));
        const byte = x.vesmo_pieces_byte(this.handle, id);
        if (byte >= 0) this.byteOf.set(id, byte);
      }
    }

    get size() {
      return this.pieces.length;
    }

    decode(ids, control = []) {
      return heap.with([int32s(ids), int32s(control)], (i, c) => {
        const text = x.vesmo_pieces_decode(this.handle, i, ids.length, c, control.length);
        try {
          return heap.text(x.vesmo_text_data(text), x.vesmo_text_length(text));
        } finally {
          x.vesmo_text_free(text);
        }
      });
    }

    dispose() {
      if (this.handle) x.vesmo_pieces_free(this.handle);
      this.handle = 0;
    }
  }

  function takeIds(ids) {
    try {
      return {
        ids: Array.from(heap.i32(x.vesmo_ids_data(ids), x.vesmo_ids_count(ids))),
        lang: x.vesmo_ids_language(ids),
      };
    } finally {
      x.vesmo_ids_free(ids);
    }
  }

  function ctcGreedyIds(logp, T, V, blank) {
    const values = asFloat32(logp);
    return heap.with([values], (p) =>
      takeIds(heap.check(x.vesmo_ctc_greedy(p, values.length, T, V, blank))),
    ).ids;
  }

  function ctcNll(logp, T, V, seq, blank) {
    const values = asFloat32(logp);
    const out = new Float64Array(1);
    return heap.with([values, int32s(seq), out], (p, s, o) => {
      if (!x.vesmo_ctc_nll(p, values.length, T, V, s, seq.length, blank, o)) throw heap.error();
      return heap.f64(o, 1)[0];
    });
  }

  function isRunaway(seq, ctcLength) {
    return heap.with([int32s(seq)], (s) => x.vesmo_is_runaway(s, seq.length, ctcLength) === 1);
  }

  function runawayBound(ctcLength) {
    return x.vesmo_runaway_bound(ctcLength);
  }

  function logSoftmax32(logits) {
    const values = asFloat32(logits);
    const n = values.length;
    return heap.with([values, new Float32Array(n), new Float32Array(n)], (l, o, s) => {
      x.vesmo_log_softmax32(l, n, o, s);
      return heap.f32(o, n).slice();
    });
  }

  /** SHA-256 as 64 lower-case hex digits, for platforms without a digest function. */
  function sha256Hex(data) {
    const bytes = asBytes(data);
    const block = 1 << 20;
    const hash = x.vesmo_sha256_new();
    const buffer = x.vesmo_alloc(block);
    const digest = x.vesmo_alloc(32);
    try {
      for (let at = 0; at < bytes.length; at += block) {
        const part = bytes.subarray(at, at + block);
        heap.bytes(buffer, part.length).set(part);
        x.vesmo_sha256_update(hash, buffer, part.length);
      }
      x.vesmo_sha256_finish(hash, digest);
      return Array.from(heap.bytes(digest, 32), (b) => b.toString(16).padStart(2, "0")).join("");
    } finally {
      x.vesmo_free(buffer);
      x.vesmo_free(digest);
    }
  }

  class BeamSearch {
    /** sp: special tokens (specialTokens); runDecoder(tokens, K, S, L, h) → logits [K, L, V]. */
    constructor(sp, maxPositions, runDecoder) {
      this.sp = sp;
      this.runDecoder = runDecoder;
      this.maxPositions = maxPositions;
    }

    async search(h, Tp, logp, T, V, beam, lang, ctcWeight, onStep) {
      const sp = this.sp;
      let language = -1;
      if (lang != null) {
        if (!Object.hasOwn(sp.lang, lang)) throw new Error(`Bilinmeyen dil: ${lang}`);
        language = sp.lang[lang];
      }
      const languages = int32s(Object.values(sp.lang));
      const control = int32s(sp.control);
      const search = heap.with([languages, control], (l, c) =>
        x.vesmo_beam_new(
          sp.pad,
          sp.bos,
          sp.eos,
          sp.style.cased,
          l,
          languages.length,
          c,
          control.length,
          this.maxPositions,
        ),
      );
      try {
        const values = asFloat32(logp);
        const begun = heap.with([values], (p) =>
          x.vesmo_beam_begin(search, p, values.length, T, V, beam, language, ctcWeight),
        );
        if (!begun) throw heap.error();
        const maxSteps = x.vesmo_beam_max_steps(search);
        while (x.vesmo_beam_running(search)) {
          const K = x.vesmo_beam_rows(search);
          const S = x.vesmo_beam_stride(search);
          const L = x.vesmo_beam_length(search);
          const tokens = heap.i32(x.vesmo_beam_tokens(search), K * S).slice();
          const logits = await this.runDecoder(tokens, K, S, L, h, Tp);
          if (logits.length !== K * L * V) {
            throw new Error(
              `Kod çözücü çıktısı beklenen boyutta değil (${logits.length}/${K * L * V})`,
            );
          }
          const last = heap.f32(x.vesmo_beam_logits(search), K * V);
          for (let k = 0; k < K; k++) {
            last.set(logits.subarray((k * L + L - 1) * V, (k * L + L) * V), k * V);
          }
          if (!x.vesmo_beam_feed(search)) throw heap.error();
          const done = x.vesmo_beam_steps_done(search);
          if (done % 4 === 0) onStep?.(done, maxSteps);
        }
        return takeIds(x.vesmo_beam_finish(search));
      } finally {
        x.vesmo_beam_free(search);
      }
    }
  }

  class Engine {
    constructor(cfg) {
      this.ort = cfg.ort;
      this.sessions = cfg.sessions;
      this.meta = cfg.meta;
      this.tables = cfg.tables;
      this.fbank = new Fbank(cfg.tables);
      try {
        this.pieces = new SpeechPieces(cfg.spmBuffer);
        const vocabSize = Number(cfg.meta.vocab_size) || 0;
        if (vocabSize && this.pieces.size < vocabSize) {
          throw new Error(`spm: sözlük eksik (${this.pieces.size}/${vocabSize})`);
        }
        this.sp = specialTokens(cfg.meta);
        const maxPositions = Math.trunc(Number(cfg.meta.max_positions)) || DEFAULT_MAX_POSITIONS;
        this.beam = new BeamSearch(this.sp, maxPositions, cfg.runDecoder);
      } catch (error) {
        this.dispose();
        throw error;
      }
    }

    async encode(samples, onStage) {
      const { ort, sessions, tables } = this;
      const { data, frames } = this.fbank.compute(samples);
      if (!frames) throw new Error("Ses çok kısa");
      onStage?.("features", 1);
      const pre = await sessions.pre.run({
        feats: new ort.Tensor("float32", data, [1, frames, FEATURE_WIDTH]),
      });
      const [, Tp, D] = pre.x.dims;
      if (D !== tables.passDim) {
        throw new Error(`passes.npz: geçiş gömmesi ${tables.passDim} geniş, kodlayıcı ${D}`);
      }
      let current = pre.x.data;
      const { passCount, passEmbed, gates } = tables;
      for (let p = 0; p < passCount; p++) {
        const input = new Float32Array(Tp * D);
        for (let t = 0; t < Tp; t++) {
          for (let d = 0; d < D; d++) input[t * D + d] = current[t * D + d] + passEmbed[p * D + d];
        }
        const { y } = await sessions.pass.run({ x: new ort.Tensor("float32", input, [1, Tp, D]) });
        if (y.data.length !== Tp * D) {
          throw new Error("Kodlayıcı çıktısı beklenen boyutta değil");
        }
        if (p === 0) {
          current = y.data;
        } else {
          const gate = gates[p];
          for (let i = 0; i < current.length; i++) {
            current[i] = current[i] + gate * (y.data[i] - current[i]);
          }
        }
        onStage?.("encode", (p + 1) / passCount);
      }
      const post = await sessions.post.run({ x: new ort.Tensor("float32", current, [1, Tp, D]) });
      const logp = post.log_probs.data;
      const V = post.log_probs.dims[2];
      if (post.log_probs.dims[1] !== Tp || logp.length !== Tp * V) {
        throw new Error("Kodlayıcı çıktısı beklenen boyutta değil");
      }
      return { h: current, Tp, D, logp, T: Tp, V, features: frames };
    }

    decodeIds(ids) {
      return this.pieces.decode(ids, this.sp.control);
    }

    async transcribeUtterance(audio, options = {}) {
      const samples = options.tailPad === false ? asFloat32(audio) : tailPad(audio);
      const enc = await this.encode(samples, options.onStage);
      let ids;
      if (options.mode === "ctc") {
        ids = ctcGreedyIds(enc.logp, enc.T, enc.V, this.sp.pad);
      } else {
        const lang = options.lang === undefined ? DEFAULT_LANG : options.lang;
        const found = await this.beam.search(
          enc.h,
          enc.Tp,
          enc.logp,
          enc.T,
          enc.V,
          options.beam ?? DEFAULT_BEAM,
          lang,
          options.ctcWeight ?? CTC_WEIGHT,
          options.onStep,
        );
        ids = found.ids;
      }
      return { ids, text: this.decodeIds(ids) };
    }

    async transcribe(audio, options = {}) {
      const pieces = chunks(audio);
      const texts = [];
      for (let i = 0; i < pieces.length; i++) {
        options.onProgress?.(i, pieces.length);
        const { text } = await this.transcribeUtterance(pieces[i], options);
        if (text) texts.push(text);
      }
      return joinTexts(texts);
    }

    dispose() {
      this.fbank?.dispose();
      this.pieces?.dispose();
    }
  }

  return Object.freeze({
    SAMPLE_RATE,
    WIN,
    HOP,
    NFFT,
    MELS,
    EPS,
    TAIL_PAD_S,
    NEG,
    MAX_REPEAT_RUN,
    RUNAWAY_RATIO,
    RUNAWAY_SLACK,
    RUNAWAY_SLACK_SHORT,
    RUNAWAY_SHORT,
    Fbank,
    chunks,
    tailPad,
    unzipEntries,
    parseNpy,
    loadModelTables,
    SpeechPieces,
    specialTokens,
    ctcGreedyIds,
    ctcNll,
    isRunaway,
    runawayBound,
    logSoftmax32,
    sha256Hex,
    BeamSearch,
    Engine,
    joinTexts,
  });
}

function tokenId(value, name) {
  if (!Number.isInteger(value) || value < 0) {
    throw new Error(`engine.json: geçersiz belirteç kimliği: ${name}`);
  }
  return value;
}

function tokenMap(map, name, required) {
  if (!map || typeof map !== "object") throw new Error(`engine.json: ${name} eksik`);
  for (const key of required) {
    if (!Object.hasOwn(map, key)) throw new Error(`engine.json: ${name}.${key} eksik`);
  }
  const copy = {};
  for (const [key, value] of Object.entries(map)) copy[key] = tokenId(value, `${name}.${key}`);
  return copy;
}

/** The special tokens record `sp` from engine.json. */
export function specialTokens(meta) {
  if (!meta || typeof meta !== "object") throw new Error("engine.json: ayarlar okunamadı");
  const lang = tokenMap(meta.lang, "lang", ["tr", "en", "mix"]);
  const style = tokenMap(meta.style, "style", ["cased"]);
  return {
    pad: tokenId(meta.pad, "pad"),
    bos: tokenId(meta.bos, "bos"),
    eos: tokenId(meta.eos, "eos"),
    unk: tokenId(meta.unk, "unk"),
    lang,
    style,
    control: [...Object.values(lang), ...Object.values(style)],
  };
}

/** Non-empty piece texts joined by single spaces, white space runs collapsed. */
export function joinTexts(texts) {
  return texts.join(" ").replace(/\s+/g, " ").trim();
}

let shared = null;

/**
 * Loads the WebAssembly module (once per realm) and answers the VesmoCore API.
 * `wasm` (bytes or URL) overrides the module beside this file.
 */
export function loadVesmoCore({ wasm } = {}) {
  if (!wasm && shared) return shared;
  const loading = (async () => {
    const bytes = wasm && !(wasm instanceof URL) ? wasm : await fetchBytes(wasm ?? WASM_URL);
    const module = await WebAssembly.compile(bytes);
    const instance = await WebAssembly.instantiate(module, moduleImports(module));
    instance.exports._initialize();
    return createCore(instance.exports);
  })();
  if (!wasm) {
    shared = loading;
    loading.catch(() => {
      shared = null;
    });
  }
  return loading;
}
