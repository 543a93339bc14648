// A small file host for the engine's tests: the built application tree, or the test model as
// the model file host (under `resolve/<revision>/`, with CORS, request counts, corrupted files
// and slow bodies on request).
import http from "node:http";
import { readFile } from "node:fs/promises";
import path from "node:path";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".json": "application/json",
  ".wasm": "application/wasm",
};

const TEST_PAGE = "<!doctype html><meta charset=utf-8><title>engine test</title>";

/**
 * root: folder served; resolvePrefix: when set, only `<resolvePrefix><path>` is served;
 * corrupt: paths whose first byte is flipped; blockBytes/blockDelayMs: slow bodies.
 * Returns { url, requests: Map(path → count), corrupt: Set, close() }.
 */
export async function startHost({ root, resolvePrefix = "", blockBytes = 0, blockDelayMs = 0 }) {
  const requests = new Map();
  const corrupt = new Set();
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, "http://host");
    let rel = decodeURIComponent(url.pathname);
    const headers = { "access-control-allow-origin": "*", "cache-control": "no-store" };
    if (rel === "/test.html") {
      res.writeHead(200, { ...headers, "content-type": TYPES[".html"] });
      res.end(TEST_PAGE);
      return;
    }
    if (!rel.startsWith(resolvePrefix)) {
      res.writeHead(404, headers).end();
      return;
    }
    rel = rel.slice(resolvePrefix.length).replace(/^\/+/, "");
    const file = path.resolve(root, rel);
    if (!file.startsWith(path.resolve(root) + path.sep)) {
      res.writeHead(403, headers).end();
      return;
    }
    requests.set(rel, (requests.get(rel) ?? 0) + 1);
    let body;
    try {
      body = await readFile(file);
    } catch {
      res.writeHead(404, headers).end();
      return;
    }
    if (corrupt.has(rel)) {
      body = Buffer.from(body);
      body[0] ^= 0xff;
    }
    res.writeHead(200, {
      ...headers,
      "content-type": TYPES[path.extname(file)] ?? "application/octet-stream",
      "content-length": body.length,
    });
    if (!blockBytes) {
      res.end(body);
      return;
    }
    for (let at = 0; at < body.length && !res.destroyed; at += blockBytes) {
      res.write(body.subarray(at, at + blockBytes));
      await new Promise((resolve) => setTimeout(resolve, blockDelayMs));
    }
    res.end();
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
    corrupt,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(resolve);
      }),
  };
}
