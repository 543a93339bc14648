// The recognition engine: one piece of audio to text (tail pad, encoder, greedy CTC or the
// attention beam search, vocabulary), and a whole recording piece by piece.
import { BeamSearch } from "./beam-search.js";
import { chunks, tailPad } from "./chunks.js";
import { ctcGreedyIds } from "./ctc.js";
import { encode } from "./encoder.js";
import { Fbank } from "./fbank.js";
import { SpeechPieces } from "./speech-pieces.js";
import { specialTokens } from "./special-tokens.js";
import { asFloat32 } from "./typed-arrays.js";

/** The language asked for when none is given. */
export const DEFAULT_LANG = "mix";

/** Non-empty piece texts joined by single spaces, white space runs collapsed. */
export function joinTexts(texts) {
  return texts.join(" ").replace(/\s+/g, " ").trim();
}

export class Engine {
  /**
   * core: the loaded `VesmoCore`; cfg: ort, sessions (pre, pass, post, decoder), meta (the parsed
   * engine.json), tables, spmBuffer (spm.model) and runDecoder (see BeamSearch).
   */
  constructor(core, cfg) {
    this.core = core;
    this.ort = cfg.ort;
    this.sessions = cfg.sessions;
    this.tables = cfg.tables;
    this.fbank = new Fbank(core, cfg.tables);
    try {
      this.pieces = new SpeechPieces(core, cfg.spmBuffer);
      const vocabSize = Number(cfg.meta.vocab_size) || 0;
      if (vocabSize && this.pieces.size < vocabSize) {
        throw new Error(`spm: sözlük eksik (${this.pieces.size}/${vocabSize})`);
      }
      this.sp = specialTokens(cfg.meta);
      // Without max_positions the core keeps its own limit (0 asks for it).
      const maxPositions = Math.trunc(Number(cfg.meta.max_positions)) || 0;
      this.beam = new BeamSearch(core, this.sp, maxPositions, cfg.runDecoder);
    } catch (error) {
      this.dispose();
      throw error;
    }
  }

  encode(samples, onStage) {
    return encode(this, samples, onStage);
  }

  decodeIds(ids) {
    return this.pieces.decode(ids, this.sp.control);
  }

  async transcribeUtterance(audio, options = {}) {
    const { DEFAULT_BEAM, CTC_WEIGHT } = this.core.constants;
    const samples = options.tailPad === false ? asFloat32(audio) : tailPad(this.core, audio);
    const enc = await this.encode(samples, options.onStage);
    let ids;
    if (options.mode === "ctc") {
      ids = ctcGreedyIds(this.core, enc.logp, enc.T, enc.V, this.sp.pad);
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
    const pieces = chunks(this.core, audio);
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
