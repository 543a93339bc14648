import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { uiDir } from "../../support/server.js";
import { launchBrowser } from "../../support/browser.js";
import { startHost } from "../../node/stt/support/http-host.js";
import { modelConfig, testModelDir } from "../../node/stt/support/worker-host.js";

let ui;
let models;
let browser;
let page;
let config;

before(async () => {
  ui = await startHost({ root: uiDir });
  // Slow bodies, so that a download can be aborted in the middle of a file.
  models = await startHost({
    root: testModelDir,
    resolvePrefix: `/velora/vesmo-small/resolve/${modelConfig.revision}/`,
    blockBytes: 16384,
    blockDelayMs: 10,
  });
  config = { ...modelConfig, repository: `${models.url}/velora/vesmo-small/` };
  browser = await launchBrowser();
  page = await browser.newPage();
  await page.goto(`${ui.url}/test.html`);
});

after(async () => {
  await browser?.close();
  await ui?.close();
  await models?.close();
});

// Runs a download in the page; aborts it at the first progress report for `abortAt`.
function download(abortAt = null) {
  return page.evaluate(
    async ({ config, abortAt }) => {
      const { createModelStore } = await import("./stt/model-cache.js");
      const store = createModelStore({ config });
      const controller = new AbortController();
      const reports = [];
      try {
        const manifest = await store.download((done, total, file) => {
          reports.push([done, total, file.id]);
          if (file.id === abortAt) controller.abort();
        }, controller.signal);
        return { manifest, reports, inspected: await store.inspect() };
      } catch (error) {
        return {
          error: error.name === "AbortError" ? "abort" : error.message,
          reports,
          inspected: await store.inspect(),
        };
      }
    },
    { config, abortAt },
  );
}

test("download streams with progress, stops on abort and resumes where it stopped", async () => {
  const total = config.files.reduce((sum, f) => sum + f.size, 0);
  const aborted = await download("decoder");
  assert.equal(aborted.error, "abort");
  assert.deepEqual(aborted.inspected, { installed: false, manifest: null, bytes: 0 });
  const ids = aborted.reports.map((r) => r[2]);
  assert.ok(ids.filter((id) => id === "pass").length > 2, "the first file reports every block");
  for (let i = 1; i < aborted.reports.length; i++) {
    assert.ok(aborted.reports[i][0] >= aborted.reports[i - 1][0]);
    assert.equal(aborted.reports[i][1], total);
  }

  const resumed = await download();
  assert.equal(resumed.manifest.revision, config.revision);
  assert.deepEqual(resumed.inspected, {
    installed: true,
    manifest: resumed.manifest,
    bytes: total,
  });
  assert.deepEqual(resumed.reports.at(-1), [total, total, "decoder"]);
  assert.deepEqual(
    Object.fromEntries(models.requests),
    Object.fromEntries(config.files.map((f) => [f.path, f.id === "decoder" ? 2 : 1])),
  );
});

test("the worker runs in Chromium on the files read back from the cache", async () => {
  const result = await page.evaluate(async (config) => {
    const { createModelStore } = await import("./stt/model-cache.js");
    const files = await createModelStore({ config }).readFiles();
    const worker = new Worker("/stt/engine-worker.js", { type: "module" });
    const replies = [];
    const reply = (type) =>
      new Promise((resolve) => {
        worker.addEventListener("message", function listen(event) {
          replies.push(event.data);
          if (event.data.type === type || event.data.type === "error") {
            worker.removeEventListener("message", listen);
            resolve(event.data);
          }
        });
      });
    const ready = reply("ready");
    worker.postMessage(
      { type: "init", files, threads: 1, revision: config.revision },
      Object.values(files),
    );
    const readyMessage = await ready;
    const audio = new Float32Array(2 * 16000).map((_, i) => 0.2 * Math.sin(i / 10));
    const done = reply("result");
    worker.postMessage({ type: "transcribe", id: 1, audio, lang: "en", mode: "auto", beam: 4 }, [
      audio.buffer,
    ]);
    const resultMessage = await done;
    worker.terminate();
    return { readyMessage, resultMessage, transferred: files.pass.byteLength, replies };
  }, config);
  assert.equal(result.readyMessage.type, "ready", result.readyMessage.message);
  assert.equal(result.transferred, 0);
  assert.equal(result.resultMessage.type, "result", result.resultMessage.message);
  assert.equal(result.resultMessage.seconds, 2);
  assert.equal(result.resultMessage.chunks, 1);
  assert.ok(result.replies.some((m) => m.type === "progress" && m.label === "Tamamlandı"));
});

test("a corrupted file is rejected by its digest, with or without crypto.subtle", async () => {
  await page.evaluate(async (config) => {
    const { createModelStore } = await import("./stt/model-cache.js");
    await createModelStore({ config }).delete();
  }, config);
  models.corrupt.add("passes.npz");
  const corrupted = await download();
  assert.equal(corrupted.error, "passes.npz doğrulanamadı (bozuk indirme)");

  // A page over plain http has no crypto.subtle: the engine core computes the digest.
  const plain = await browser.newPage();
  await plain.addInitScript(() => {
    Object.defineProperty(globalThis.crypto, "subtle", { get: () => undefined });
  });
  await plain.goto(`${ui.url}/test.html`);
  const fallback = await plain.evaluate(async (config) => {
    const { createModelStore, sha256Hex } = await import("./stt/model-cache.js");
    const store = createModelStore({ config });
    const digest = await sha256Hex(new TextEncoder().encode("abc"));
    try {
      await store.download();
      return { digest };
    } catch (error) {
      const cache = await caches.open("velora-stt-vesmo-small-int8-v1");
      const url = `${config.repository}resolve/${config.revision}/passes.npz`;
      return {
        digest,
        error: error.message,
        stored: Boolean(await cache.match(url)),
        subtle: typeof crypto.subtle,
      };
    }
  }, config);
  assert.deepEqual(fallback, {
    digest: "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
    error: "passes.npz doğrulanamadı (bozuk indirme)",
    stored: false,
    subtle: "undefined",
  });
  await plain.close();
  models.corrupt.clear();
  assert.equal((await download()).inspected.installed, true);
});
