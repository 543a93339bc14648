import { test } from "node:test";
import assert from "node:assert/strict";
import {
  beamForDevice,
  computeThreads,
  downloadPercent,
  downloadStatus,
  engineMessage,
  footerText,
  formatBytes,
  formatTimer,
  microphoneMessage,
  processingMessage,
  readLang,
  resultHint,
} from "../../../ui/stt/panel-rules.js";

const named = (name, message = "") => Object.assign(new Error(message), { name });

test("a refused microphone is told by the error's name", () => {
  const denied =
    "Mikrofon izni verilmedi. Tarayıcı/uygulama ayarlarından Velora için mikrofon iznini aç.";
  const none = "Cihazda mikrofon bulunamadı.";
  const busy = "Mikrofon başka bir uygulama tarafından kullanılıyor.";
  const cases = [
    ["NotAllowedError", denied],
    ["PermissionDeniedError", denied],
    ["NotFoundError", none],
    ["DevicesNotFoundError", none],
    // No device can meet the asked settings: what a machine without a sound device reports.
    ["OverconstrainedError", none],
    ["ConstraintNotSatisfiedError", none],
    ["NotReadableError", busy],
    ["TrackStartError", busy],
    // Granted, yet the device failed to start.
    ["AbortError", busy],
    ["SecurityError", "Mikrofon için güvenli bağlantı (https) gerekiyor."],
    ["TypeError", "Mikrofon açılamadı: kısıt geçersiz"],
  ];
  for (const [name, message] of cases) {
    assert.equal(microphoneMessage(named(name, "kısıt geçersiz")), message, name);
  }
  assert.equal(microphoneMessage(named("Whatever")), "Mikrofon açılamadı: bilinmeyen hata");
  assert.equal(microphoneMessage(undefined), "Mikrofon açılamadı: bilinmeyen hata");
});

test("engine texts become what the user can act on", () => {
  const simd =
    "Bu tarayıcı/cihaz ses tanımayı desteklemiyor (WebAssembly SIMD gerekli). Safari 16.4+ veya güncel Chrome/Edge kullan.";
  const memory = "Cihazda yeterli bellek yok. Diğer uygulamaları kapatıp tekrar dene.";
  const cases = [
    ["no available backend found. ERR: [wasm] …", simd],
    ["WebAssembly.instantiate(): SIMD unsupported", simd],
    ["failed to load ort-wasm-simd-threaded.wasm", simd],
    ["Out of memory", memory],
    ["RangeError: Array buffer allocation failed", memory],
    ["OOM during session creation", memory],
    ["spm: sözlük eksik (12/512)", "spm: sözlük eksik (12/512)"],
    ["", "bilinmeyen hata"],
    [undefined, "bilinmeyen hata"],
  ];
  for (const [text, message] of cases) assert.equal(engineMessage(text), message, String(text));
});

test("a failed recording or file shows the message that fits", () => {
  const unreadable = "Bu ses dosyası okunamadı. MP3, M4A, WAV veya OGG formatlarından birini dene.";
  const memory =
    "Cihazda yeterli bellek yok. Diğer uygulamaları kapatıp daha kısa bir kayıtla tekrar dene.";
  const long = "Ses dosyası çok uzun (en fazla 5 dakika). Daha kısa bir parça dene.";
  const short = "Kayıt çok kısa; en az birkaç kelime söyle.";
  const cases = [
    [new Error(long), long],
    [new Error(short), short],
    [named("EncodingError", "Decoding failed"), unreadable],
    [new Error("Unable to decode audio data"), unreadable],
    [new Error("Failed to execute 'decodeAudioData' on 'BaseAudioContext'"), unreadable],
    [new RangeError("Invalid typed array length"), memory],
    [new Error("memory access out of bounds"), memory],
    [new Error("Ses verisi boş"), "Ses işlenemedi: Ses verisi boş"],
    [new Error(""), "Ses işlenemedi: bilinmeyen hata"],
  ];
  for (const [error, message] of cases) assert.equal(processingMessage(error), message);
});

test("sizes, timer, hint and download status", () => {
  const sizes = [
    [55951728, "56,0 MB"],
    [1000000, "1,0 MB"],
    [999999, "1000 KB"],
    [84344, "84 KB"],
    [1000, "1 KB"],
    [999, "999 B"],
    [0, "0 B"],
  ];
  for (const [bytes, text] of sizes) assert.equal(formatBytes(bytes), text);
  const times = [
    [0, "00:00"],
    [59.9, "00:59"],
    [61, "01:01"],
    [120, "02:00"],
  ];
  for (const [seconds, text] of times) assert.equal(formatTimer(seconds), text);
  assert.equal(resultHint(4.25, 1260), "(4,3 sn ses · 1,3 sn’de çözüldü)");
  assert.equal(
    downloadStatus(2500000, 55951728, { path: "int8/encoder_pass.onnx" }),
    "2,5 MB / 56,0 MB · encoder_pass.onnx",
  );
  assert.equal(downloadStatus(0, 55951728, null), "0 B / 56,0 MB");
  assert.equal(downloadPercent(27975864, 55951728), 50);
  assert.equal(downloadPercent(5, 0), 0);
});

test("the footer names the size and the day of installation", () => {
  const manifest = { bytes: 55951728, installedAt: "2025-03-04T22:30:00.000Z" };
  assert.equal(footerText(null, 55951728, "tr-TR"), "Model cihazda saklanır.");
  const day = new Date(manifest.installedAt).toLocaleDateString("tr-TR", {
    day: "2-digit",
    month: "2-digit",
    year: "numeric",
  });
  assert.equal(footerText(manifest, 1, "tr-TR"), `Model cihazda · 56,0 MB · ${day}`);
  assert.match(
    footerText({ installedAt: manifest.installedAt }, 1000, "en-US"),
    /^Model cihazda · 1 KB · \d\d\/\d\d\/2025$/,
  );
});

test("threads, beam width and language follow the device", () => {
  const threads = [
    [{ isolated: false, sharedMemory: true, processors: 8 }, 1],
    [{ isolated: true, sharedMemory: false, processors: 8 }, 1],
    [{ isolated: true, sharedMemory: true, processors: 2 }, 2],
    [{ isolated: true, sharedMemory: true, processors: 4 }, 3],
    [{ isolated: true, sharedMemory: true, processors: 16 }, 4],
    [{ isolated: true, sharedMemory: true, processors: undefined }, 2],
  ];
  for (const [device, count] of threads) assert.equal(computeThreads(device), count);
  assert.equal(beamForDevice("Mozilla/5.0 (Linux; Android 14) Mobile Safari"), 4);
  assert.equal(beamForDevice("Mozilla/5.0 (iPad; CPU OS 17_0)"), 4);
  assert.equal(beamForDevice("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15"), 5);
  for (const [stored, lang] of [
    ["tr", "tr"],
    ["en", "en"],
    ["mix", "mix"],
    ["de", "mix"],
    [null, "mix"],
  ]) {
    assert.equal(readLang(stored), lang);
  }
});
