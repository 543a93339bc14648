// The encoder half of recognition: the features of one padded piece through the model's front
// graph, its gated passes and its output graph, in ONNX Runtime sessions.

const WRONG_SIZE = "Kodlayıcı çıktısı beklenen boyutta değil";

/**
 * { h: encoder states Tp × D, Tp, D, logp: CTC log-probabilities T × V, T, V, features }.
 * onStage(stage, fraction): ("features", 1) once the features exist, ("encode", (p + 1) / P)
 * after each pass p of P.
 */
export async function encode({ core, ort, sessions, tables, fbank }, samples, onStage) {
  const { data, frames } = fbank.compute(samples);
  if (!frames) throw new Error("Ses çok kısa");
  onStage?.("features", 1);
  const pre = await sessions.pre.run({
    feats: new ort.Tensor("float32", data, [1, frames, core.constants.FEATURE_WIDTH]),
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
    if (y.data.length !== Tp * D) throw new Error(WRONG_SIZE);
    if (p === 0) {
      current = y.data;
    } else {
      // Gate 0 is never used: the first pass replaces the front graph's states.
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
  if (post.log_probs.dims[1] !== Tp || logp.length !== Tp * V) throw new Error(WRONG_SIZE);
  return { h: current, Tp, D, logp, T: Tp, V, features: frames };
}
