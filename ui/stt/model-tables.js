// The model tables record from fbank.npz (analysis window, mel matrix) and passes.npz (pass
// gates and embeddings), checked by the engine core against what the features and passes index.
import { unzipEntries } from "./npz.js";

function member(entries, name) {
  const bytes = entries.get(name);
  if (!bytes) throw new Error(`npz: üye bulunamadı: ${name}`);
  return bytes;
}

export async function loadModelTables(core, fbankNpz, passesNpz) {
  const { calls, heap, constants } = core;
  const fbank = await unzipEntries(core, fbankNpz);
  const passes = await unzipEntries(core, passesNpz);
  const members = [
    member(fbank, "window.npy"),
    member(fbank, "mel.npy"),
    member(passes, "gates.npy"),
    member(passes, "pass_embed.npy"),
  ];
  return heap.with(members, (w, m, g, e) => {
    const t = heap.check(
      calls.vesmo_tables_from_npy(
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
      const melRows = calls.vesmo_tables_mel_rows(t);
      const melCols = calls.vesmo_tables_mel_cols(t);
      const passCount = calls.vesmo_tables_pass_count(t);
      const passDim = calls.vesmo_tables_pass_dim(t);
      return {
        window: heap.f64(calls.vesmo_tables_window(t), constants.WIN).slice(),
        mel: heap.f64(calls.vesmo_tables_mel(t), melRows * melCols).slice(),
        melRows,
        melCols,
        gates: heap.f32(calls.vesmo_tables_gates(t), calls.vesmo_tables_gate_count(t)).slice(),
        passEmbed: heap.f32(calls.vesmo_tables_pass_embed(t), passCount * passDim).slice(),
        passCount,
        passDim,
      };
    } finally {
      calls.vesmo_tables_free(t);
    }
  });
}
