import { test, before } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fixtureDir, read, sttModule } from "./support/stt-modules.js";
import { modelConfig, testModelDir } from "./support/worker-host.js";

const { loadVesmoCore } = await sttModule("vesmo-core.js");
const { parseNpy, unzipEntries } = await sttModule("npz.js");
const { loadModelTables } = await sttModule("model-tables.js");
const { Fbank } = await sttModule("fbank.js");
const { chunks, tailPad } = await sttModule("chunks.js");
const { SpeechPieces } = await sttModule("speech-pieces.js");
const { sha256Digest } = await sttModule("sha256.js");

let core;
before(async () => {
  core = await loadVesmoCore();
});

const testTables = () =>
  loadModelTables(core, read(testModelDir, "fbank.npz"), read(testModelDir, "passes.npz"));

test("the core's constants come from the module's table", async () => {
  assert.deepEqual(
    { ...core.constants },
    {
      SAMPLE_RATE: 16000,
      WIN: 400,
      TAIL_PAD_SAMPLES: 6400,
      FEATURE_WIDTH: 160,
      DEFAULT_BEAM: 5,
      CTC_WEIGHT: 0.3,
    },
  );
  assert.ok(Object.isFrozen(core.constants));
  assert.equal(await loadVesmoCore(), core, "one module per realm");
});

test("the WebAssembly Fbank matches the numpy reference on every fixture case", async () => {
  const fbank = new Fbank(core, await testTables());
  const cases = await unzipEntries(core, read(fixtureDir, "fbank_cases.npz"));
  const names = [...cases.keys()].filter((n) => n.endsWith(".wav.npy"));
  assert.ok(names.length >= 10);
  for (const name of names) {
    const wav = parseNpy(core, cases.get(name));
    const want = parseNpy(core, cases.get(name.replace(".wav.npy", ".feats.npy")));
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
  const stored = read(fixtureDir, "npz/stored.npz");
  const entries = await unzipEntries(core, stored);
  assert.equal(entries.get("a.npy").buffer, stored.buffer);
  const compressed = await unzipEntries(core, read(fixtureDir, "npz/compressed.npz"));
  for (const name of ["a.npy", "b.npy", "s.npy"]) {
    assert.deepEqual(parseNpy(core, compressed.get(name)), parseNpy(core, entries.get(name)));
  }
  const a = parseNpy(core, entries.get("a.npy"));
  assert.deepEqual(a.shape, [3, 4]);
  assert.deepEqual(
    Array.from(a.data),
    Array.from({ length: 12 }, (_, i) => i * 0.25 - 1),
  );
  assert.ok(parseNpy(core, entries.get("b.npy")).data instanceof Float64Array);
});

test("reader failures surface with their messages", async () => {
  await assert.rejects(unzipEntries(core, new Uint8Array(10)), {
    message: "npz: ZIP son kaydı bulunamadı",
  });
  assert.throws(() => parseNpy(core, read(fixtureDir, "npz/fortran.npy")), {
    message: "npy: Fortran sırası desteklenmiyor",
  });
  assert.throws(() => new SpeechPieces(core, new Uint8Array([0x0a, 0x80])), {
    message: "spm: model çözümlenemedi",
  });
  await assert.rejects(
    loadModelTables(core, read(testModelDir, "passes.npz"), read(testModelDir, "fbank.npz")),
    { message: "npz: üye bulunamadı: window.npy" },
  );
});

test("SpeechPieces decodes like the SentencePiece library", () => {
  const pieces = new SpeechPieces(core, read(testModelDir, "spm.model"));
  const { cases } = JSON.parse(readFileSync(path.join(fixtureDir, "spm_cases.json"), "utf8"));
  for (const c of cases) assert.equal(pieces.decode(c.ids), c.text, JSON.stringify(c.ids));
  assert.equal(pieces.size, 512);
  assert.equal(pieces.byteOf.get(pieces.pieces.indexOf("<0xC3>")), 0xc3);
  pieces.dispose();
});

test("chunks answers views on the caller's samples", () => {
  const audio = new Float32Array(480001);
  const pieces = chunks(core, audio);
  assert.equal(pieces.length, 2);
  assert.ok(pieces.every((p) => p.buffer === audio.buffer));
  assert.equal(pieces[0].length + pieces[1].length, audio.length);
  assert.equal(chunks(core, audio.subarray(1)).length, 1);
});

test("tailPad copies the piece ahead of 6400 zeros and leaves the piece alone", () => {
  for (const piece of [new Float32Array(0), Float32Array.from([0.5, -0.25, 1])]) {
    const before = Array.from(piece);
    const padded = tailPad(core, piece);
    assert.notEqual(padded.buffer, piece.buffer);
    assert.equal(padded.length, piece.length + 6400);
    assert.deepEqual(Array.from(padded.subarray(0, piece.length)), before);
    assert.ok(padded.subarray(piece.length).every((v) => v === 0));
    assert.deepEqual(Array.from(piece), before);
  }
});

test("the engine core's SHA-256 agrees with the generator's digests", () => {
  const hex = (digest) => Buffer.from(digest).toString("hex");
  assert.equal(
    hex(sha256Digest(core, new TextEncoder().encode("abc"))),
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
  );
  for (const file of modelConfig.files) {
    assert.equal(hex(sha256Digest(core, read(testModelDir, file.path))), file.sha, file.path);
  }
});
