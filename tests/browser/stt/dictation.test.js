// The dictation panel in Chromium against the real server, with a fake microphone that plays
// speech made by espeak-ng at test time: the model downloaded from the app's own files, a
// recording converted to 16 kHz mono that matches the spoken sentence, the worker's text shown
// and added to the note at the caret, audio files, and every failure leaving the panel usable.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { openSignedIn, useServerAndBrowser } from "../fixture.js";
import {
  align,
  readWav,
  reference16k,
  speakToWav,
  wavToMp3,
} from "../../node/stt/support/speech-audio.js";

const dir = mkdtempSync(path.join(tmpdir(), "velora-dictation-"));
after(() => rmSync(dir, { recursive: true, force: true }));
const wav = speakToWav(dir, "konusma", "Bugün not defterime sesle birkaç cümle yazıyorum.");
const mp3 = wavToMp3(wav);
const source = readWav(wav);
const reference = reference16k(source.samples, source.rate);
const sourceSeconds = reference.length / 16000;

let page;
const env = useServerAndBrowser({
  // The fake microphone plays the sentence in a loop.
  browser: {
    args: [
      "--use-fake-device-for-media-stream",
      "--use-fake-ui-for-media-stream",
      `--use-file-for-fake-audio-capture=${wav}`,
    ],
  },
  async setUp() {
    ({ page } = await openSignedIn(env, "dikte@ornek.com"));
    await page.evaluate(async () => {
      const { notesState, persistSections } = await import("./app/state/notes.js");
      const { openFirstSection } = await import("./app/views/navigation.js");
      notesState.sections = [
        {
          id: "s_1",
          name: "Dikte",
          structure: "flat",
          type: "list",
          icon: "🎙️",
          color: "#ff6126",
          sortOrder: 0,
          hidden: false,
          items: [
            {
              id: "i_1",
              title: "Not",
              content: "Önce sonra",
              images: [],
              createdAt: 1,
              updatedAt: 1,
            },
          ],
          createdAt: 1,
          updatedAt: 1,
        },
      ];
      await persistSections();
      openFirstSection();
      // A copy of every recording handed to the recognition worker (the panel transfers it).
      window.__handed = [];
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (message, transfer) {
        if (message?.type === "transcribe") window.__handed.push(message.audio.slice());
        return post.call(this, message, transfer);
      };
    });
  },
});

const stt = () => page.evaluate(() => ({ ...window.VeloraSTT._state, manifest: undefined }));
const text = (id) => page.evaluate((i) => document.getElementById(i).textContent, id);
const shown = (id) => page.evaluate((i) => !document.getElementById(i).hidden, id);
// A stopped recording is still being put together while the record button stays disabled.
const idle = () =>
  page.waitForFunction(
    () =>
      !window.VeloraSTT._state.busy &&
      !window.VeloraSTT._state.recording &&
      !document.getElementById("stt-record-btn").disabled,
    null,
    { timeout: 120000 },
  );

/** The last recording the worker was handed, as samples. */
async function lastHanded() {
  const base64 = await page.evaluate(() => {
    const bytes = new Uint8Array(window.__handed.at(-1).buffer);
    let binary = "";
    for (let i = 0; i < bytes.length; i += 8192) {
      binary += String.fromCharCode(...bytes.subarray(i, i + 8192));
    }
    return btoa(binary);
  });
  const bytes = Buffer.from(base64, "base64");
  return new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
}

/** Opens the note with the caret after "Önce " and opens the panel from the editor. */
async function openFromEditor() {
  if (!(await shown("item-editor-view"))) {
    await page.click('#items-container [data-id="i_1"]');
    await page.waitForSelector("#item-editor-view:not([hidden])");
  }
  await page.evaluate(() => {
    const content = document.getElementById("editor-content");
    content.focus();
    const range = document.createRange();
    range.setStart(content.firstChild, "Önce ".length);
    range.collapse(true);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
  });
  await page.click("#btn-stt");
  await page.waitForSelector("#stt-modal:not([hidden])");
}

const closePanel = async () => {
  await page.keyboard.press("Escape");
  await page.waitForSelector("#stt-modal", { state: "hidden" });
};

test("an interrupted or cancelled download says so and the next one completes", async () => {
  await openFromEditor();
  assert.equal(await text("stt-download-size"), "~915 KB");
  await page.route("**/models/vesmo-small/resolve/**", (route) => route.abort());
  await page.click("#stt-download-btn");
  await page.waitForSelector("#stt-download-error:not([hidden])");
  assert.match(
    await text("stt-download-error"),
    /^İndirme tamamlanamadı: .+ — İnternet bağlantını kontrol edip tekrar dene\.$/,
  );
  assert.equal(await shown("stt-download-btn"), true);

  // A slow host; Escape aborts the download instead of closing the panel.
  await page.unroute("**/models/vesmo-small/resolve/**");
  await page.route("**/models/vesmo-small/resolve/**", async (route) => {
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await route.continue().catch(() => {});
  });
  await page.click("#stt-download-btn");
  assert.equal(await text("stt-download-cancel"), "İndirmeyi iptal et");
  assert.equal(await page.isDisabled("#stt-close"), true);
  await page.keyboard.press("Escape");
  await page.waitForSelector("#stt-download-error:not([hidden])");
  assert.equal(await text("stt-download-error"), "İndirme iptal edildi.");
  assert.equal(await shown("stt-modal"), true);
  assert.equal(await text("stt-download-cancel"), "Vazgeç");
  await page.unroute("**/models/vesmo-small/resolve/**");

  await page.click("#stt-download-btn");
  await page.waitForSelector("#stt-main-view:not([hidden])");
  await page.waitForFunction(() => window.VeloraSTT._state.ready, null, { timeout: 120000 });
  const state = await stt();
  assert.equal(state.installed, true);
  assert.match(await text("stt-foot-info"), /^Model cihazda · 915 KB · \d\d\.\d\d\.\d{4}$/);
  await closePanel();
});

test("a recording reaches the worker as 16 kHz mono speech; its text goes in at the caret", async () => {
  await openFromEditor();
  await page.waitForSelector("#stt-main-view:not([hidden])");
  await page.click("#stt-record-btn");
  await page.waitForFunction(() => window.VeloraSTT._state.recording, null, { timeout: 60000 });
  assert.equal(await text("stt-record-label"), "Kaydı bitir");
  assert.equal(await page.isDisabled("#stt-file-btn"), true);
  // Enough for two whole passes of the looped sentence wherever the recording starts in it.
  const seconds = Math.ceil(3 * sourceSeconds + 0.5);
  await page.waitForFunction(
    (s) => {
      const [m, ss] = document.getElementById("stt-timer").textContent.split(":").map(Number);
      return m * 60 + ss >= s;
    },
    seconds,
    { timeout: 120000 },
  );
  await page.click("#stt-record-btn");
  await idle();

  const samples = await lastHanded();
  const first = align(samples, reference, 0, reference.length);
  // The next pass of the loop lies one sentence later: time runs at 16 000 samples a second.
  const second = align(
    samples,
    reference,
    first.lag + reference.length / 2,
    first.lag + 1.5 * reference.length,
  );
  const period = (second.lag - first.lag) / 16000;
  assert.ok(Math.abs(period - sourceSeconds) <= 0.3, `${period} s against ${sourceSeconds} s`);
  // Chromium's echo cancelling, noise suppression and gain control (asked for by the panel; the
  // gain settles during the first pass) and the compressed recording keep the shape of the
  // speech, not every sample.
  assert.ok(second.envelope >= 0.9, `energy envelopes correlate ${second.envelope}`);
  assert.ok(second.waveform >= 0.6, `waveforms correlate ${second.waveform}`);

  // The box shows what the worker itself answers for those samples.
  const shownText = await page.inputValue("#stt-result");
  const own = await page.evaluate(async () => {
    const { createModelStore } = await import("./stt/model-cache.js");
    const files = await createModelStore().readFiles();
    const worker = new Worker("/stt/engine-worker.js", { type: "module" });
    const answer = (type) =>
      new Promise((resolve) =>
        worker.addEventListener("message", function listen(event) {
          if (event.data.type !== type && event.data.type !== "error") return;
          worker.removeEventListener("message", listen);
          resolve(event.data);
        }),
      );
    const ready = answer("ready");
    worker.postMessage({ type: "init", files, threads: 1 }, Object.values(files));
    await ready;
    const done = answer("result");
    const audio = window.__handed.at(-1).slice();
    worker.postMessage({ type: "transcribe", id: 1, audio, lang: "mix", mode: "auto", beam: 5 });
    const result = await done;
    worker.terminate();
    return result.text;
  });
  assert.ok(own.length > 0);
  assert.equal(shownText, own.trim());
  assert.match(await text("stt-result-hint"), /^\(\d+,\d sn ses · \d+,\d sn’de çözüldü\)$/);

  await page.click("#stt-insert");
  await page.waitForSelector("#stt-modal", { state: "hidden" });
  const note = await page.evaluate(() => document.getElementById("editor-content").textContent);
  assert.equal(note, `Önce ${shownText}sonra`);
});

test("chosen WAV and MP3 files become the same speech at 16 kHz", async () => {
  await openFromEditor();
  await page.waitForSelector("#stt-main-view:not([hidden])");
  for (const file of [wav, mp3]) {
    const handed = await page.evaluate(() => window.__handed.length);
    await page.setInputFiles("#stt-file-input", file);
    await page.waitForFunction((n) => window.__handed.length > n, handed, { timeout: 60000 });
    await idle();
    const samples = await lastHanded();
    // The decoder's rate and an MP3's encoder delay move the ends by a few milliseconds.
    const inner = reference.subarray(1600, reference.length - 1600);
    const match = align(samples, inner, 0, samples.length - inner.length);
    assert.ok(
      match.waveform >= 0.95,
      `${path.basename(file)}: waveforms correlate ${match.waveform}`,
    );
    const length = samples.length / 16000;
    // An MP3 adds the encoder's delay and padding, a few hundredths of a second.
    assert.ok(Math.abs(length - sourceSeconds) <= 0.3, `${path.basename(file)}: ${length} s`);
    assert.equal(await shown("stt-error"), false, await text("stt-error"));
    assert.notEqual(await page.inputValue("#stt-result"), "");
  }
  await closePanel();
});

/** A 16-bit mono WAV of `seconds` of a quiet tone at 16 kHz. */
function toneWav(name, seconds) {
  const count = Math.round(seconds * 16000);
  const bytes = Buffer.alloc(44 + 2 * count);
  bytes.write("RIFF", 0);
  bytes.writeUInt32LE(36 + 2 * count, 4);
  bytes.write("WAVEfmt ", 8);
  bytes.writeUInt32LE(16, 16);
  bytes.writeUInt16LE(1, 20);
  bytes.writeUInt16LE(1, 22);
  bytes.writeUInt32LE(16000, 24);
  bytes.writeUInt32LE(32000, 28);
  bytes.writeUInt16LE(2, 32);
  bytes.writeUInt16LE(16, 34);
  bytes.write("data", 36);
  bytes.writeUInt32LE(2 * count, 40);
  for (let i = 0; i < count; i++) {
    bytes.writeInt16LE(Math.round(3000 * Math.sin((2 * Math.PI * 220 * i) / 16000)), 44 + 2 * i);
  }
  const file = path.join(dir, name);
  writeFileSync(file, bytes);
  return file;
}

test("files outside the limits and unreadable ones are refused with their messages", async () => {
  await openFromEditor();
  await page.waitForSelector("#stt-main-view:not([hidden])");
  const handed = await page.evaluate(() => window.__handed.length);
  const cases = [
    [toneWav("kisa.wav", 0.3), "Kayıt çok kısa; en az birkaç kelime söyle."],
    // Past the probe's slack: refused before decoding.
    [
      toneWav("uzun.wav", 303),
      "Ses dosyası çok uzun (en fazla 5 dakika). Daha kısa bir parça dene.",
    ],
    // Within the probe's slack, but longer than five minutes once decoded.
    [
      toneWav("biraz-uzun.wav", 300.5),
      "Ses çok uzun (en fazla 5 dakika). Daha kısa bir parça dene.",
    ],
    [
      { name: "bozuk.mp3", mimeType: "audio/mpeg", buffer: Buffer.from("bu bir ses değil") },
      "Bu ses dosyası okunamadı. MP3, M4A, WAV veya OGG formatlarından birini dene.",
    ],
  ];
  for (const [file, message] of cases) {
    await page.setInputFiles("#stt-file-input", file);
    await page.waitForFunction(
      (m) => document.getElementById("stt-error").textContent === m,
      message,
      { timeout: 60000 },
    );
    await idle();
    assert.equal(await page.isDisabled("#stt-record-btn"), false);
  }
  // A file one byte over 200 MB is refused before anything reads it.
  await page.evaluate(() => {
    const input = document.getElementById("stt-file-input");
    Object.defineProperty(input, "files", {
      configurable: true,
      get: () =>
        [new File(["x"], "buyuk.mp3")].map((f) =>
          Object.defineProperty(f, "size", { value: 209715201 }),
        ),
    });
    input.dispatchEvent(new Event("change"));
    delete input.files;
  });
  assert.equal(await text("stt-error"), "Dosya çok büyük (en fazla 200 MB).");
  assert.equal(
    await page.evaluate(() => window.__handed.length),
    handed,
    "nothing reached the worker",
  );
  await closePanel();
});

test("refused microphones are told by their error name", async () => {
  await openFromEditor();
  await page.waitForSelector("#stt-main-view:not([hidden])");
  const cases = [
    [
      "NotAllowedError",
      "Mikrofon izni verilmedi. Tarayıcı/uygulama ayarlarından Velora için mikrofon iznini aç.",
    ],
    ["OverconstrainedError", "Cihazda mikrofon bulunamadı."],
    ["NotReadableError", "Mikrofon başka bir uygulama tarafından kullanılıyor."],
  ];
  for (const [name, message] of cases) {
    await page.evaluate((n) => {
      navigator.mediaDevices.getUserMedia = () => Promise.reject(new DOMException("refused", n));
    }, name);
    await page.click("#stt-record-btn");
    await page.waitForSelector("#stt-error:not([hidden])");
    assert.equal(await text("stt-error"), message, name);
    assert.equal((await stt()).recording, false);
    assert.equal(await text("stt-record-label"), "Kaydı başlat");
  }
  await closePanel();
});

test("the model is removed on a second press within five seconds", async () => {
  await openFromEditor();
  await page.waitForSelector("#stt-main-view:not([hidden])");
  await page.click("#stt-delete-model");
  assert.equal(await text("stt-delete-model"), "Emin misin? Sil");
  await page.click("#stt-delete-model");
  await page.waitForSelector("#stt-download-view:not([hidden])");
  assert.equal(await page.evaluate(() => document.activeElement.id), "stt-download-btn");
  assert.deepEqual(await page.evaluate(() => window.VeloraSTT.inspect()), {
    installed: false,
    manifest: null,
    bytes: 0,
  });
  const state = await stt();
  assert.equal(state.ready, false);
  assert.equal(state.installed, false);
  await page.waitForSelector(".stt-toast:text('Ses modeli cihazdan silindi (yer açıldı).')");
  await closePanel();
});
