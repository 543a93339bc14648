import { afterEach, test } from "node:test";
import assert from "node:assert/strict";
import { runWorkerJob } from "../../../ui/platform/worker-job.js";

// A stand-in for the browser's Worker: `reply(worker, message)` decides what the script answers.
let started = [];
let reply = () => {};
class ScriptedWorker {
  constructor(url, options) {
    this.url = url;
    this.options = options;
    this.terminated = false;
    started.push(this);
  }
  postMessage(message) {
    this.posted = message;
    queueMicrotask(() => reply(this, message));
  }
  answer(data) {
    if (!this.terminated) this.onmessage?.({ data });
  }
  fail() {
    if (!this.terminated) this.onerror?.({ preventDefault() {} });
  }
  terminate() {
    this.terminated = true;
  }
}

// Node has no Worker of its own.
globalThis.Worker = ScriptedWorker;
afterEach(() => {
  started = [];
  reply = () => {};
  globalThis.Worker = ScriptedWorker;
});

test("progress is passed on, foreign messages are ignored, and the result ends the worker", async () => {
  reply = (w, message) => {
    w.answer({ progress: [1, 2] });
    w.answer({ sourceName: "worker", targetName: "main", action: "ready" });
    w.answer({ progress: [2, 2] });
    w.answer({ result: `${message.text}!` });
  };
  const heard = [];
  const result = await runWorkerJob(
    "job.js",
    { text: "metin" },
    {
      onProgress: (done, total) => heard.push([done, total]),
    },
  );
  assert.equal(result, "metin!");
  assert.deepEqual(heard, [
    [1, 2],
    [2, 2],
  ]);
  assert.equal(started.length, 1);
  assert.deepEqual(started[0].options, { type: "module" });
  assert.equal(started[0].terminated, true);
});

test("an error answer rejects with its message and ends the worker", async () => {
  reply = (w) => w.answer({ error: "Invalid PDF structure." });
  await assert.rejects(runWorkerJob("job.js", {}), { message: "Invalid PDF structure." });
  assert.equal(started[0].terminated, true);
});

test("a worker that cannot start or run the script gives null, for the page to do the work", async () => {
  const cases = [
    [
      "constructor throws",
      () => {
        globalThis.Worker = class {
          constructor() {
            throw new TypeError("module workers unsupported");
          }
        };
      },
    ],
    ["script fails to load", () => (reply = (w) => w.fail())],
  ];
  for (const [name, arrange] of cases) {
    arrange();
    assert.equal(await runWorkerJob("job.js", {}), null, name);
    for (const w of started) assert.equal(w.terminated, true, name);
    globalThis.Worker = ScriptedWorker;
  }
});

test("aborting ends the worker at once and rejects with the reason; an aborted signal starts none", async () => {
  const controller = new AbortController();
  reply = (w) => w.answer({ progress: [1, 300] });
  const job = runWorkerJob("job.js", {}, { signal: controller.signal, onProgress: () => {} });
  await new Promise((resolve) => setTimeout(resolve, 0));
  const reason = new Error("vazgeçildi");
  controller.abort(reason);
  await assert.rejects(job, (error) => error === reason);
  assert.equal(started[0].terminated, true);

  await assert.rejects(
    runWorkerJob("job.js", {}, { signal: controller.signal }),
    (error) => error === reason,
  );
  assert.equal(started.length, 1);
});
