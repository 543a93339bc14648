// The recognition worker from the built application tree, as the dictation panel talks to it.
import { Worker } from "node:worker_threads";
import { readFileSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { repoRoot, uiDir } from "../../../support/server.js";

export const testModelDir = path.join(repoRoot, "build/test-model");
export const modelConfig = JSON.parse(
  readFileSync(path.join(testModelDir, "model-config.json"), "utf8"),
);

/** The eight model files as fresh ArrayBuffers, keyed by file id. */
export function modelFiles() {
  const files = {};
  for (const { id, path: file } of modelConfig.files) {
    const bytes = readFileSync(path.join(testModelDir, file));
    files[id] = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
  }
  return files;
}

export function startWorker() {
  const worker = new Worker(new URL("./worker-shim.js", import.meta.url), {
    workerData: { url: pathToFileURL(path.join(uiDir, "stt/engine-worker.js")).href },
  });
  const messages = [];
  const waiting = [];
  worker.on("message", (message) => {
    messages.push(message);
    for (const w of waiting.splice(0)) w();
  });
  return {
    messages,
    post: (message, transfer) => worker.postMessage(message, transfer),
    /** Resolves with the first `count` messages (from index `from` on) that match. */
    async all(match, count, from = 0) {
      for (;;) {
        const found = messages.slice(from).filter(match);
        if (found.length >= count) return found.slice(0, count);
        await new Promise((resolve) => waiting.push(resolve));
      }
    },
    async next(match, from = 0) {
      return (await this.all(match, 1, from))[0];
    },
    terminate: () => worker.terminate(),
  };
}
