import { test, before } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { repoRoot, uiDir } from "../../support/server.js";
import { modelConfig, testModelDir } from "./support/worker-host.js";

const fixtures = path.join(repoRoot, "build/engine-fixtures");
const read = (...parts) => new Uint8Array(readFileSync(path.join(...parts)));

let core;
before(async () => {
  const { loadVesmoCore } = await import(pathToFileURL(path.join(uiDir, "stt/engine-core.js")));
  core = await loadVesmoCore();
});

test("the WebAssembly Fbank matches the numpy reference on every fixture case", async () => {
  const tables = await core.loadModelTables(
    read(testModelDir, "fbank.npz"),
    read(testModelDir, "passes.npz"),
  );
  const fbank = new core.Fbank(tables);
  const cases = await core.unzipEntries(read(fixtures, "fbank_cases.npz"));
  const names = [...cases.keys()].filter((n) => n.endsWith(".wav.npy"));
  assert.ok(names.length >= 10);
  for (const name of names) {
    const wav = core.parseNpy(cases.get(name));
    const want = core.parseNpy(cases.get(name.replace(".wav.npy", ".feats.npy")));
    const got = fbank.compute(wav.data);
    assert.equal(got.frames, want.shape[0], name);
    let worst = 0;
    for (let i = 0; i < got.data.length; i++) {
      worst = Math.max(worst, Math.abs(got.data[i] - want.data[i]));
    }
    assert.ok(worst <= 1e-4, `${name}: ${worst}`);
  }
  fbank.dispose();
});

test("NPZ members: stored as views, deflated through the platform's decompressor", async () => {
  const stored = read(fixtures, "npz/stored.npz");
  const entries = await core.unzipEntries(stored);
  assert.equal(entries.get("a.npy").buffer, stored.buffer);
  const compressed = await core.unzipEntries(read(fixtures, "npz/compressed.npz"));
  for (const name of ["a.npy", "b.npy", "s.npy"]) {
    assert.deepEqual(core.parseNpy(compressed.get(name)), core.parseNpy(entries.get(name)));
  }
  const a = core.parseNpy(entries.get("a.npy"));
  assert.deepEqual(a.shape, [3, 4]);
  assert.deepEqual(Array.from(a.data), Array.from({ length: 12 }, (_, i) => i * 0.25 - 1));
  assert.ok(core.parseNpy(entries.get("b.npy")).data instanceof Float64Array);
});

test("reader failures surface with their messages", async () => {
  await assert.rejects(core.unzipEntries(new Uint8Array(10)), {
    message: "npz: ZIP son kaydı bulunamadı",
  });
  assert.throws(() => core.parseNpy(read(fixtures, "npz/fortran.npy")), {
    message: "npy: Fortran sırası desteklenmiyor",
  });
  assert.throws(() => new core.SpeechPieces(new Uint8Array([0x0a, 0x80])), {
    message: "spm: model çözümlenemedi",
  });
  await assert.rejects(
    core.loadModelTables(read(testModelDir, "passes.npz"), read(testModelDir, "fbank.npz")),
    { message: "npz: üye bulunamadı: window.npy" },
  );
});

test("SpeechPieces decodes like the SentencePiece library", () => {
  const pieces = new core.SpeechPieces(read(testModelDir, "spm.model"));
  const { cases } = JSON.parse(readFileSync(path.join(fixtures, "spm_cases.json"), "utf8"));
  for (const c of cases) assert.equal(pieces.decode(c.ids), c.text, JSON.stringify(c.ids));
  assert.equal(pieces.size, 512);
  assert.equal(pieces.byteOf.get(pieces.pieces.indexOf("<0xC3>")), 0xc3);
  pieces.dispose();
});

test("chunks answers views on the caller's samples", () => {
  const audio = new Float32Array(480001);
  const pieces = core.chunks(audio);
  assert.equal(pieces.length, 2);
  assert.ok(pieces.every((p) => p.buffer === audio.buffer));
  assert.equal(pieces[0].length + pieces[1].length, audio.length);
  assert.equal(core.chunks(audio.subarray(1)).length, 1);
});

test("the engine core's SHA-256 agrees with the generator's digests", () => {
  for (const file of modelConfig.files) {
    assert.equal(core.sha256Hex(read(testModelDir, file.path)), file.sha, file.path);
  }
});

test("engine.json's token ids are checked before they index anything", () => {
  const meta = JSON.parse(readFileSync(path.join(testModelDir, "engine.json"), "utf8"));
  assert.deepEqual(core.specialTokens(meta).control, [4, 5, 6, 7, 8]);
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
  for (const [bad, message] of broken) assert.throws(() => core.specialTokens(bad), { message });
});

test("a vocabulary shorter than vocab_size stops the engine", async () => {
  const tables = await core.loadModelTables(
    read(testModelDir, "fbank.npz"),
    read(testModelDir, "passes.npz"),
  );
  const meta = JSON.parse(readFileSync(path.join(testModelDir, "engine.json"), "utf8"));
  assert.throws(
    () =>
      new core.Engine({
        meta: { ...meta, vocab_size: 600 },
        tables,
        spmBuffer: read(testModelDir, "spm.model"),
      }),
    { message: "spm: sözlük eksik (512/600)" },
  );
});

test("the beam search refuses decoder output of the wrong size", async () => {
  const meta = JSON.parse(readFileSync(path.join(testModelDir, "engine.json"), "utf8"));
  const T = 20;
  const V = 512;
  const logp = new Float32Array(T * V).fill(-5);
  for (let t = 0; t < T; t++) logp[t * V] = -0.01;
  const search = new core.BeamSearch(core.specialTokens(meta), 448, async (tokens, K, S, L) => {
    return new Float32Array(K * L * (V - 1));
  });
  await assert.rejects(search.search(null, T, logp, T, V, 2, "tr", 0.3), {
    message: `Kod çözücü çıktısı beklenen boyutta değil (${2 * (V - 1)}/${2 * V})`,
  });
});
