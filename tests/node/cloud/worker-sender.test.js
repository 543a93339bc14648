// Row uploads sent through the upload worker: the worker's own script, run against a real HTTP
// server, and the page's fallback when no worker can run.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { sendWithFetch } from "../../../ui/cloud/sync/rows.js";
import { createWorkerSender } from "../../../ui/cloud/workers/worker-sender.js";

const workerSource = readFileSync(
  new URL("../../../ui/cloud/workers/upload-worker.js", import.meta.url),
  "utf8",
);

let server;
let base;
const received = [];

before(async () => {
  server = createServer((req, res) => {
    let body = "";
    req.setEncoding("utf8");
    req.on("data", (chunk) => (body += chunk));
    req.on("end", () => {
      received.push({ url: req.url, prefer: req.headers.prefer, body });
      if (req.url === "/too-large") {
        res.writeHead(413, { "Content-Type": "application/json" });
        res.end(JSON.stringify({ message: "Payload too large" }));
      } else {
        res.writeHead(201);
        res.end();
      }
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  base = `http://127.0.0.1:${server.address().port}`;
});

after(() => new Promise((resolve) => server.close(resolve)));

/** A worker running upload-worker.js in this thread, messages passed asynchronously as between threads. */
function scriptWorker() {
  const scope = {};
  const worker = {
    postMessage: (data) => setTimeout(() => scope.onmessage({ data: structuredClone(data) })),
    terminate() {},
  };
  scope.postMessage = (data) => setTimeout(() => worker.onmessage({ data: structuredClone(data) }));
  new Function("self", "fetch", workerSource)(scope, fetch);
  return worker;
}

const init = (body) => ({
  method: "POST",
  headers: { Prefer: "resolution=merge-duplicates" },
  bodyParts: ["[", body, "]"],
});

test("an upload through the worker arrives as given and reports the answer; a refusal keeps its text", async () => {
  const send = createWorkerSender({
    makeWorker: scriptWorker,
    fallback: () => assert.fail("no fallback"),
  });
  const body = JSON.stringify({ value: "ğüşİ 😀".repeat(1000) });
  const ok = await send(`${base}/rows`, init(body));
  assert.deepEqual([ok.ok, ok.status], [true, 201]);
  assert.deepEqual(received.at(-1), {
    url: "/rows",
    prefer: "resolution=merge-duplicates",
    body: `[${body}]`,
  });
  const refused = await send(`${base}/too-large`, init("{}"));
  assert.deepEqual([refused.ok, refused.status], [false, 413]);
  assert.deepEqual(JSON.parse(await refused.text()), { message: "Payload too large" });
});

test("an upload that cannot reach the server rejects as fetch does", async () => {
  const send = createWorkerSender({
    makeWorker: scriptWorker,
    fallback: () => assert.fail("no fallback"),
  });
  await assert.rejects(send("http://127.0.0.1:1/rows", init("{}")), TypeError);
});

test("without a worker, or with one that cannot load, the page sends the upload itself, once", async () => {
  const cases = [
    [
      "no worker",
      () => {
        throw new Error("workers unavailable");
      },
    ],
    [
      "worker fails to load",
      () => {
        const worker = {
          postMessage: () => setTimeout(() => worker.onerror(new Event("error"))),
          terminate() {},
        };
        return worker;
      },
    ],
  ];
  for (const [name, makeWorker] of cases) {
    const sent = [];
    const fallback = sendWithFetch(
      (url, options) => (sent.push(options.body), fetch(url, options)),
    );
    const send = createWorkerSender({ makeWorker, fallback });
    const first = await send(`${base}/rows`, init("1"));
    const second = await send(`${base}/rows`, init("2"));
    assert.deepEqual([first.status, second.status], [201, 201], name);
    assert.deepEqual(sent, ["[1]", "[2]"], name);
  }
});
