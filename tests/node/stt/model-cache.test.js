import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { uiDir } from "../../support/server.js";
import { startHost } from "./support/http-host.js";
import { MemoryCaches } from "./support/memory-caches.js";
import { modelConfig, testModelDir } from "./support/worker-host.js";

const { createModelStore, describeModel, modelFiles, CACHE_NAME, MANIFEST_URL } = await import(
  pathToFileURL(path.join(uiDir, "stt/model-cache.js"))
);

let host;
let config;
before(async () => {
  host = await startHost({
    root: testModelDir,
    resolvePrefix: `/velora/vesmo-small/resolve/${modelConfig.revision}/`,
  });
  config = { ...modelConfig, repository: `${host.url}/velora/vesmo-small/` };
});
after(() => host.close());

test("download fills the cache in order and writes the manifest last", async () => {
  const caches = new MemoryCaches();
  const store = createModelStore({ config, caches });
  const reports = [];
  const manifest = await store.download((done, total, file) => {
    reports.push([done, total, file.id]);
  });
  const total = describeModel(config).bytes;
  assert.deepEqual(Object.keys(manifest), [
    "version",
    "revision",
    "model",
    "installedAt",
    "bytes",
    "files",
  ]);
  assert.equal(manifest.bytes, total);
  assert.match(manifest.installedAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  assert.deepEqual(
    manifest.files,
    config.files.map(({ path, size, sha }) => ({ path, size, sha })),
  );
  assert.deepEqual(reports.at(-1), [total, total, "decoder"]);
  for (let i = 1; i < reports.length; i++) assert.ok(reports[i][0] >= reports[i - 1][0]);

  const cache = await caches.open(CACHE_NAME);
  const entry = await cache.match(store.files[2].url);
  assert.equal(entry.headers.get("content-type"), "application/octet-stream");
  assert.equal(entry.headers.get("content-length"), String(config.files[2].size));
  assert.equal(entry.headers.get("x-velora-sha256"), config.files[2].sha);
  assert.equal((await cache.match(MANIFEST_URL)).headers.get("content-type"), "application/json");

  assert.deepEqual(await store.inspect(), { installed: true, manifest, bytes: total });
  const files = await store.readFiles();
  assert.deepEqual(
    Object.keys(files),
    config.files.map((f) => f.id),
  );
  assert.deepEqual(
    new Uint8Array(files.spm),
    new Uint8Array(readFileSync(path.join(testModelDir, "spm.model"))),
  );
  await store.delete();
  assert.deepEqual(await store.inspect(), { installed: false, manifest: null, bytes: 0 });
});

test("inspection trusts entries without a length and distrusts another revision", async () => {
  const caches = new MemoryCaches();
  const store = createModelStore({ config, caches });
  const manifest = await store.download();
  const cache = await caches.open(CACHE_NAME);
  const file = store.files[4];
  const bytes = new Uint8Array(await (await cache.match(file.url)).arrayBuffer());
  await cache.put(file.url, new Response(bytes));
  assert.equal((await store.inspect()).installed, true);

  await cache.put(file.url, new Response(bytes, { headers: { "content-length": "12" } }));
  const partial = await store.inspect();
  assert.equal(partial.installed, false);
  assert.deepEqual(partial.manifest, manifest);
  assert.equal(
    partial.bytes,
    config.files.slice(0, 4).reduce((s, f) => s + f.size, 0),
  );

  const moved = createModelStore({ config: { ...config, revision: "f".repeat(40) }, caches });
  assert.deepEqual(await moved.inspect(), { installed: false, manifest: null, bytes: 0 });
});

test("failures carry their texts and store nothing unverified", async () => {
  const caches = new MemoryCaches();
  const wrongSize = {
    ...config,
    files: config.files.map((f) => (f.id === "passes" ? { ...f, size: f.size - 100 } : f)),
  };
  // A body running past its size is cut off at the first block beyond it.
  await assert.rejects(createModelStore({ config: wrongSize, caches }).download(), (error) => {
    const pattern = /^passes\.npz eksik indi \((\d+)\/(\d+) bayt\)$/;
    const [, received, size] = error.message.match(pattern);
    return Number(size) === config.files[3].size - 100 && Number(received) > Number(size);
  });
  const longer = {
    ...config,
    files: config.files.map((f) => (f.id === "engine" ? { ...f, size: f.size + 5 } : f)),
  };
  await assert.rejects(createModelStore({ config: longer, caches }).download(), {
    message: `engine.json eksik indi (${config.files[1].size}/${config.files[1].size + 5} bayt)`,
  });
  const missing = { ...config, repository: `${host.url}/elsewhere/` };
  await assert.rejects(createModelStore({ config: missing, caches }).download(), {
    message: "sunucu yanıtı 404",
  });
  await assert.rejects(createModelStore({ config, caches: undefined }).inspect(), {
    message: "Tarayıcı önbelleği (Cache Storage) kullanılamıyor",
  });
  const cache = await caches.open(CACHE_NAME);
  assert.equal(await cache.match(MANIFEST_URL), undefined);
  assert.equal(await cache.match(wrongSize.files[3].url), undefined);
  await assert.rejects(createModelStore({ config, caches }).readFiles(), {
    message: "Model dosyası bulunamadı: engine.json",
  });
});

test("a repository in the app tree resolves there; the host's own scheme is kept under the reserved host", async () => {
  const at = (repository) => modelFiles({ ...config, repository })[0];
  const rest = `resolve/${config.revision}/${config.files[0].path}`;
  const relative = at("models/vesmo-small/");
  assert.equal(relative.url, pathToFileURL(path.join(uiDir, "models/vesmo-small", rest)).href);
  const hosted = at(`${host.url}/velora/vesmo-small/`);
  assert.equal(hosted.key, hosted.url);
  const builtIn = at("velora-app://app/models/vesmo-small/");
  assert.equal(builtIn.url, `velora-app://app/models/vesmo-small/${rest}`);
  assert.equal(builtIn.key, `https://velora-stt.invalid/app/models/vesmo-small/${rest}`);

  // The desktop host serves its built-in files under its own scheme, which Cache Storage refuses
  // as a key: the files are fetched there and kept under the reserved host.
  const caches = new MemoryCaches();
  const asServedByHost = (url, init) => {
    assert.ok(url.startsWith("velora-app://app/models/vesmo-small/"), url);
    return fetch(url.replace("velora-app://app/models/", `${host.url}/velora/`), init);
  };
  const store = createModelStore({
    config: { ...config, repository: "velora-app://app/models/vesmo-small/" },
    caches,
    fetch: asServedByHost,
  });
  await store.download();
  const cache = await caches.open(CACHE_NAME);
  assert.ok(await cache.match(builtIn.key));
  assert.equal((await store.inspect()).installed, true);
  assert.deepEqual(
    Object.keys(await store.readFiles()),
    config.files.map((f) => f.id),
  );
});
