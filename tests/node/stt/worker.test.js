import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { modelFiles, startWorker } from "./support/worker-host.js";

// Speech-like test audio: a tone with a slow envelope and short pauses.
function recording(seconds) {
  const audio = new Float32Array(Math.round(seconds * 16000));
  for (let i = 0; i < audio.length; i++) {
    const t = i / 16000;
    audio[i] = (t % 3 < 2.6 ? 0.3 : 0) * Math.sin(2 * Math.PI * 220 * t) * Math.sin(Math.PI * t);
  }
  return audio;
}

function init(worker, files = modelFiles()) {
  const from = worker.messages.length;
  worker.post({ type: "init", files, threads: 1, revision: "test" }, Object.values(files));
  return worker.next((m) => m.type === "ready" || m.type === "error", from);
}

function transcribe(worker, id, audio, extra = {}) {
  const from = worker.messages.length;
  worker.post({ type: "transcribe", id, audio, lang: "tr", mode: "auto", beam: 5, ...extra }, [
    audio.buffer,
  ]);
  return worker.next((m) => (m.type === "result" || m.type === "error") && m.id === id, from);
}

let worker;
before(() => {
  worker = startWorker();
});
after(() => worker.terminate());

test("transcribe before init answers the engine-not-ready error for that id", async () => {
  const reply = await transcribe(worker, 7, recording(1));
  assert.deepEqual(reply, { type: "error", id: 7, message: "Ses motoru hazır değil" });
});

test("a failed init is reported with id null and a later init starts afresh", async () => {
  const files = modelFiles();
  files.spm = new ArrayBuffer(3);
  assert.deepEqual(await init(worker, files), {
    type: "error",
    id: null,
    message: "spm: model çözümlenemedi",
  });
});

test("init reports progress and answers ready; a second init answers ready, ms 0", async () => {
  const from = worker.messages.length;
  const files = modelFiles();
  worker.post({ type: "init", files, threads: 1, revision: "test" }, Object.values(files));
  const again = modelFiles();
  worker.post({ type: "init", files: again, threads: 1 }, Object.values(again));
  const readies = await worker.all((m) => m.type === "ready" || m.type === "error", 2, from);
  assert.ok(readies[0].ms > 0);
  assert.equal(readies[1].ms, 0);
  assert.equal(files.pass.byteLength, 0, "model buffers are transferred");
  const progress = worker.messages.slice(from).filter((m) => m.type === "progress");
  assert.deepEqual(
    progress.map((m) => [m.id, m.value, m.label]),
    [
      [null, 0, "Ses motoru hazırlanıyor… (1/4)"],
      [null, 0.2, "Ses motoru hazırlanıyor… (2/4)"],
      [null, 0.4, "Ses motoru hazırlanıyor… (3/4)"],
      [null, 0.6, "Ses motoru hazırlanıyor… (4/4)"],
      [null, 0.9, "Ses tanıma modeli yükleniyor…"],
      [null, 1, "Hazır"],
    ],
  );
});

test("a 45 s recording is two pieces with (1/2) and (2/2) progress labels", async () => {
  const from = worker.messages.length;
  const result = await transcribe(worker, 1, recording(45));
  assert.equal(result.type, "result", result.message);
  assert.equal(result.chunks, 2);
  assert.equal(result.seconds, 45);
  assert.equal(typeof result.text, "string");
  assert.equal(result.rtf, result.ms / 1000 / 45);
  const progress = worker.messages.slice(from).filter((m) => m.type === "progress" && m.id === 1);
  const labels = progress.map((m) => m.label);
  const first = labels.findIndex((l) => l.endsWith(" (2/2)"));
  assert.ok(first > 0);
  assert.ok(labels.slice(0, first).every((l) => l.endsWith(" (1/2)")));
  assert.ok(labels.slice(first, -1).every((l) => l.endsWith(" (2/2)")));
  assert.deepEqual(labels.slice(0, 2), ["Ses çözümleniyor… (1/2)", "Ses işleniyor… (1/2)"]);
  assert.equal(progress[0].value, 0.03 / 2);
  assert.equal(progress[first].value, 0.5 + 0.03 / 2);
  assert.deepEqual(progress.at(-1), { type: "progress", id: 1, value: 1, label: "Tamamlandı" });
  for (let i = 1; i < progress.length; i++) assert.ok(progress[i].value >= progress[i - 1].value);
});

test("the CTC mode reads without the decoder; one short piece has no label suffix", async () => {
  const from = worker.messages.length;
  const result = await transcribe(worker, 2, recording(3), { mode: "ctc" });
  assert.equal(result.type, "result", result.message);
  assert.equal(result.chunks, 1);
  const labels = worker.messages
    .slice(from)
    .filter((m) => m.type === "progress" && m.id === 2)
    .map((m) => m.label);
  assert.deepEqual(labels, [
    "Ses çözümleniyor…",
    "Ses işleniyor…",
    "Ses işleniyor…",
    "Ses işleniyor…",
    "Yazıya çevriliyor…",
    "Tamamlandı",
  ]);
});

test("empty audio and an unknown language fail that request only", async () => {
  assert.equal((await transcribe(worker, 3, new Float32Array(0))).message, "Ses verisi boş");
  assert.equal(
    (await transcribe(worker, 4, recording(1), { lang: "de" })).message,
    "Bilinmeyen dil: de",
  );
  assert.equal((await transcribe(worker, 5, recording(1))).type, "result");
});

test("dispose drops the engine at once", async () => {
  const from = worker.messages.length;
  worker.post({ type: "dispose" });
  await worker.next((m) => m.type === "disposed", from);
  assert.equal((await transcribe(worker, 6, recording(1))).message, "Ses motoru hazır değil");
});
