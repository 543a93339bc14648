// The page side of the speech speed benchmark, the same in Chromium and in the desktop host: for
// each thread count, the application's own recognition worker transcribes 30 s of speech twice
// (the real-time factor as the user meets it, first and warm), and the share worker splits a
// warm run between ONNX Runtime and the rest.
/* global Worker */

async function bytes(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  return response.arrayBuffer();
}

function reply(worker, type) {
  return new Promise((resolve, reject) => {
    const listen = (event) => {
      const message = event.data;
      if (message.type === "error" || message.error)
        reject(new Error(message.message ?? message.error));
      else if (!type || message.type === type) resolve(message);
      else return;
      worker.removeEventListener("message", listen);
    };
    worker.addEventListener("message", listen);
    worker.addEventListener("error", (event) => reject(new Error(event.message)), { once: true });
  });
}

const copies = (files) =>
  Object.fromEntries(Object.entries(files).map(([id, b]) => [id, b.slice(0)]));

/**
 * sttBase, benchBase, modelBase: addresses ending in "/"; model: its model-config.json. step(text)
 * hears each finished step as it ends, so that a slow run shows where it is.
 */
export async function measure({
  sttBase,
  benchBase,
  modelBase,
  audioUrl,
  threadsList,
  step = () => {},
}) {
  const started = performance.now();
  const say = (text) => step(`${((performance.now() - started) / 1000).toFixed(1)} s: ${text}`);
  const model = await (await fetch(`${modelBase}model-config.json`)).json();
  const files = {};
  for (const file of model.files) files[file.id] = await bytes(modelBase + file.path);
  const audio = new Float32Array(await bytes(audioUrl));
  const seconds = audio.length / 16000;
  say(`model and ${seconds} s of speech fetched`);
  const runs = [];
  for (const threads of threadsList) {
    const app = new Worker(`${sttBase}engine-worker.js`, { type: "module" });
    const given = copies(files);
    const ready = reply(app, "ready");
    app.postMessage({ type: "init", files: given, threads }, Object.values(given));
    const init = await ready;
    say(`${threads} thread(s): engine ready in ${init.ms} ms`);
    const results = [];
    for (const id of [1, 2]) {
      const samples = audio.slice();
      const done = reply(app, "result");
      app.postMessage(
        { type: "transcribe", id, audio: samples, lang: "tr", mode: "auto", beam: 5 },
        [samples.buffer],
      );
      results.push(await done);
      say(`${threads} thread(s): transcription ${id} took ${results.at(-1).ms} ms`);
    }
    app.terminate();

    const share = new Worker(`${benchBase}share-worker.js`, { type: "module" });
    const shareFiles = copies(files);
    const answer = reply(share);
    share.postMessage({ sttBase, files: shareFiles, audio: audio.slice(), threads });
    const { result } = await answer;
    share.terminate();
    say(
      `${threads} thread(s): share measured, ${(result.total - result.inOrt).toFixed(0)} of ${result.total.toFixed(0)} ms outside ONNX Runtime`,
    );
    runs.push({
      threads,
      initMs: init.ms,
      firstMs: results[0].ms,
      warmMs: results[1].ms,
      chunks: results[1].chunks,
      rtfFirst: results[0].ms / 1000 / seconds,
      rtfWarm: results[1].ms / 1000 / seconds,
      share: { total: result.total, inOrt: result.inOrt, runs: result.runs, ms: result.ms },
      outsideShare: (result.total - result.inOrt) / result.total,
    });
  }
  return {
    seconds,
    isolated: globalThis.crossOriginIsolated === true,
    processors: navigator.hardwareConcurrency,
    userAgent: navigator.userAgent,
    runs,
  };
}
