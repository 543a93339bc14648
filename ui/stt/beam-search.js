// The attention beam search, run by the engine core as a step machine: every step the decoder
// call supplied by the worker runs the model's decoder on the core's token rows, and its last
// logits are fed back.
import { takeIds } from "./core-ids.js";
import { asFloat32, int32s } from "./typed-arrays.js";

const STEPS_PER_REPORT = 4;

export class BeamSearch {
  /**
   * sp: the special tokens record; maxPositions: the decoder's position limit (0 for the core's
   * default); runDecoder(tokens, K, S, L, h, Tp) → logits [K, L, V].
   */
  constructor(core, sp, maxPositions, runDecoder) {
    this.core = core;
    this.sp = sp;
    this.runDecoder = runDecoder;
    this.maxPositions = maxPositions;
  }

  /** { ids, lang }; `lang` null lets the decoder choose among all language tokens. */
  async search(h, Tp, logp, T, V, beam, lang, ctcWeight, onStep) {
    const { calls, heap } = this.core;
    const sp = this.sp;
    let language = -1;
    if (lang != null) {
      if (!Object.hasOwn(sp.lang, lang)) throw new Error(`Bilinmeyen dil: ${lang}`);
      language = sp.lang[lang];
    }
    const languages = int32s(Object.values(sp.lang));
    const control = int32s(sp.control);
    const search = heap.with([languages, control], (l, c) =>
      calls.vesmo_beam_new(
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
        calls.vesmo_beam_begin(search, p, values.length, T, V, beam, language, ctcWeight),
      );
      if (!begun) throw heap.error();
      const maxSteps = calls.vesmo_beam_max_steps(search);
      while (calls.vesmo_beam_running(search)) {
        const K = calls.vesmo_beam_rows(search);
        const S = calls.vesmo_beam_stride(search);
        const L = calls.vesmo_beam_length(search);
        const tokens = heap.i32(calls.vesmo_beam_tokens(search), K * S).slice();
        const logits = await this.runDecoder(tokens, K, S, L, h, Tp);
        if (logits.length !== K * L * V) {
          throw new Error(
            `Kod çözücü çıktısı beklenen boyutta değil (${logits.length}/${K * L * V})`,
          );
        }
        const last = heap.f32(calls.vesmo_beam_logits(search), K * V);
        for (let k = 0; k < K; k++) {
          last.set(logits.subarray((k * L + L - 1) * V, (k * L + L) * V), k * V);
        }
        if (!calls.vesmo_beam_feed(search)) throw heap.error();
        const done = calls.vesmo_beam_steps_done(search);
        if (done % STEPS_PER_REPORT === 0) onStep?.(done, maxSteps);
      }
      return takeIds(this.core, calls.vesmo_beam_finish(search));
    } finally {
      calls.vesmo_beam_free(search);
    }
  }
}
