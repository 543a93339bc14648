// Runs a web worker module inside a node worker thread: `self`, `postMessage` (with transfer
// lists) and message listeners over the thread's parent port.
import { parentPort, workerData } from "node:worker_threads";

globalThis.self ??= globalThis;
globalThis.postMessage = (message, transfer) => parentPort.postMessage(message, transfer);
globalThis.addEventListener = (type, listener) => {
  if (type === "message") parentPort.on("message", (data) => listener({ data }));
};
await import(workerData.url);
