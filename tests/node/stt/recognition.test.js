import { test, before } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { read, sttModule } from "./support/stt-modules.js";
import { testModelDir } from "./support/worker-host.js";

const { loadVesmoCore } = await sttModule("vesmo-core.js");
const { loadModelTables } = await sttModule("model-tables.js");
const { specialTokens } = await sttModule("special-tokens.js");
const { BeamSearch } = await sttModule("beam-search.js");
const { Engine, joinTexts } = await sttModule("engine.js");

const meta = JSON.parse(readFileSync(path.join(testModelDir, "engine.json"), "utf8"));

let core;
before(async () => {
  core = await loadVesmoCore();
});

test("engine.json's token ids are checked before they index anything", () => {
  assert.deepEqual(specialTokens(meta).control, [4, 5, 6, 7, 8]);
  const broken = [
    [{ ...meta, lang: { tr: 4, en: 5 } }, "engine.json: lang.mix eksik"],
    [{ ...meta, style: { plain: 8 } }, "engine.json: style.cased eksik"],
    [{ ...meta, eos: "3" }, "engine.json: geçersiz belirteç kimliği: eos"],
    [
      { ...meta, lang: { ...meta.lang, tr: -4 } },
      "engine.json: geçersiz belirteç kimliği: lang.tr",
    ],
  ];
  broken.push([null, "engine.json: ayarlar okunamadı"]);
  for (const [bad, message] of broken) assert.throws(() => specialTokens(bad), { message });
});

test("a vocabulary shorter than vocab_size stops the engine", async () => {
  const tables = await loadModelTables(
    core,
    read(testModelDir, "fbank.npz"),
    read(testModelDir, "passes.npz"),
  );
  assert.throws(
    () =>
      new Engine(core, {
        meta: { ...meta, vocab_size: 600 },
        tables,
        spmBuffer: read(testModelDir, "spm.model"),
      }),
    { message: "spm: sözlük eksik (512/600)" },
  );
});

test("the beam search refuses decoder output of the wrong size", async () => {
  const T = 20;
  const V = 512;
  const logp = new Float32Array(T * V).fill(-5);
  for (let t = 0; t < T; t++) logp[t * V] = -0.01;
  const search = new BeamSearch(core, specialTokens(meta), 448, async (tokens, K, S, L) => {
    return new Float32Array(K * L * (V - 1));
  });
  await assert.rejects(search.search(null, T, logp, T, V, 2, "tr", 0.3), {
    message: `Kod çözücü çıktısı beklenen boyutta değil (${2 * (V - 1)}/${2 * V})`,
  });
});

test("piece texts join with single spaces, white space runs collapsed", () => {
  const cases = [
    [[], ""],
    [["merhaba", "dünya"], "merhaba dünya"],
    [[" a\n", "\tb  c "], "a b c"],
  ];
  for (const [texts, want] of cases) assert.equal(joinTexts(texts), want);
});
