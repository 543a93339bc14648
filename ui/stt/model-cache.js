// The speech model's files in Cache Storage: inspection, download (largest first, streamed, with
// progress, abort and resume at the first missing file, size and SHA-256 checks), reading back
// for the worker, and removal.
import { MODEL_CONFIG } from "./model-config.js";

export const CACHE_NAME = "velora-stt-vesmo-small-int8-v1";
// Cache Storage keys only http(s) requests; this host is reserved and never contacted.
const RESERVED_ORIGIN = "https://velora-stt.invalid";
export const MANIFEST_URL = `${RESERVED_ORIGIN}/stt-manifest.json`;
// A repository address relative to the application tree (the model published with the app)
// resolves against the tree's root, wherever the app is served from.
const APP_ROOT = new URL("../", import.meta.url);

const NO_CACHE = "Tarayıcı önbelleği (Cache Storage) kullanılamıyor";

// The cache key of a file's address: the address itself, or for one served by the desktop host's
// own scheme, the same path under the reserved host.
function cacheKey(url) {
  if (/^https?:/i.test(url)) return url;
  return `${RESERVED_ORIGIN}/app${new URL(url).pathname}`;
}

/** The pinned files in download order, each with its address (`url`) and cache key (`key`). */
export function modelFiles(config = MODEL_CONFIG) {
  const base = new URL(`${config.repository}resolve/${config.revision}/`, APP_ROOT).href;
  return config.files.map((file) => {
    const url = base + file.path;
    return Object.freeze({ ...file, url, key: cacheKey(url) });
  });
}

/**
 * The record the dictation panel shows: revision, total bytes, the eight paths, and whether the
 * model is the generated stand-in (`test`).
 */
export function describeModel(config = MODEL_CONFIG) {
  return {
    revision: config.revision,
    test: config.test === true,
    bytes: config.files.reduce((sum, file) => sum + file.size, 0),
    files: config.files.map((file) => file.path),
  };
}

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
}

/**
 * SHA-256 of the bytes as lower-case hex. Pages served over plain http have no
 * crypto.subtle; the engine core computes the digest there, so the check is never skipped.
 */
export async function sha256Hex(bytes) {
  const subtle = globalThis.crypto?.subtle;
  if (subtle?.digest) return hex(await subtle.digest("SHA-256", bytes));
  const { loadVesmoCore } = await import("./vesmo-core.js");
  const { sha256Digest } = await import("./sha256.js");
  return hex(sha256Digest(await loadVesmoCore(), bytes));
}

// An entry counts as the whole file unless it declares another non-zero length.
function usable(entry, file) {
  const length = entry.headers.get("content-length");
  return !length || Number(length) === 0 || Number(length) === file.size;
}

function joinBlocks(blocks, length) {
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const block of blocks) {
    bytes.set(block, at);
    at += block.length;
  }
  return bytes;
}

export function createModelStore({
  config = MODEL_CONFIG,
  caches = globalThis.caches,
  fetch = globalThis.fetch?.bind(globalThis),
  digest = sha256Hex,
} = {}) {
  const files = modelFiles(config);
  const { bytes: total } = describeModel(config);

  async function openCache() {
    if (!caches) throw new Error(NO_CACHE);
    try {
      return await caches.open(CACHE_NAME);
    } catch {
      throw new Error(NO_CACHE);
    }
  }

  async function readManifest(cache) {
    try {
      const entry = await cache.match(MANIFEST_URL);
      return entry ? await entry.json() : null;
    } catch {
      return null;
    }
  }

  /** { installed, manifest, bytes }; reads headers only. */
  async function inspect() {
    const cache = await openCache();
    const manifest = await readManifest(cache);
    if (!manifest || manifest.revision !== config.revision || !Array.isArray(manifest.files)) {
      return { installed: false, manifest: null, bytes: 0 };
    }
    let bytes = 0;
    for (const file of files) {
      const entry = await cache.match(file.key);
      if (!entry || !usable(entry, file)) return { installed: false, manifest, bytes };
      bytes += file.size;
    }
    return { installed: true, manifest, bytes };
  }

  // Streams one file; stops as soon as it runs past its size, so a misbehaving host cannot
  // make the page hold more than the file.
  async function fetchFile(file, doneBefore, onProgress, signal) {
    const response = await fetch(file.url, {
      signal,
      cache: "no-store",
      mode: "cors",
      credentials: "omit",
    });
    if (!response.ok) throw new Error(`sunucu yanıtı ${response.status}`);
    const short = (received) =>
      new Error(`${file.path} eksik indi (${received}/${file.size} bayt)`);
    if (!response.body?.getReader) {
      const whole = new Uint8Array(await response.arrayBuffer());
      onProgress?.(doneBefore + whole.length, total, file);
      if (whole.length !== file.size) throw short(whole.length);
      return whole;
    }
    const reader = response.body.getReader();
    const blocks = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (!value?.length) continue;
      blocks.push(value);
      received += value.length;
      if (received > file.size) {
        await reader.cancel().catch(() => {});
        throw short(received);
      }
      onProgress?.(doneBefore + received, total, file);
    }
    if (received !== file.size) throw short(received);
    return joinBlocks(blocks, received);
  }

  /** Fetches what is missing, stores it, writes the manifest and answers it. */
  async function download(onProgress, signal) {
    const cache = await openCache();
    let done = 0;
    for (const file of files) {
      const entry = await cache.match(file.key);
      if (!entry || !usable(entry, file)) {
        if (entry) await cache.delete(file.key);
        const bytes = await fetchFile(file, done, onProgress, signal);
        if ((await digest(bytes)) !== file.sha) {
          throw new Error(`${file.path} doğrulanamadı (bozuk indirme)`);
        }
        await cache.put(
          file.key,
          new Response(bytes, {
            headers: {
              "content-type": "application/octet-stream",
              "content-length": String(bytes.length),
              "x-velora-sha256": file.sha,
            },
          }),
        );
      }
      done += file.size;
      onProgress?.(done, total, file);
    }
    const manifest = {
      version: 1,
      revision: config.revision,
      model: config.model,
      installedAt: new Date().toISOString(),
      bytes: total,
      files: files.map(({ path, size, sha }) => ({ path, size, sha })),
    };
    await cache.put(
      MANIFEST_URL,
      new Response(JSON.stringify(manifest), { headers: { "content-type": "application/json" } }),
    );
    return manifest;
  }

  /** File id → bytes, for handing to the worker. */
  async function readFiles() {
    const cache = await openCache();
    const out = {};
    for (const file of files) {
      const entry = await cache.match(file.key);
      if (!entry) throw new Error(`Model dosyası bulunamadı: ${file.path}`);
      out[file.id] = await entry.arrayBuffer();
    }
    return out;
  }

  async function deleteModel() {
    if (!caches) throw new Error(NO_CACHE);
    await caches.delete(CACHE_NAME);
  }

  return { files, total, inspect, download, readFiles, delete: deleteModel };
}
