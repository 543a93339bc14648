// Reading a backup file chosen in a plain browser. The file is read, decoded and parsed in a
// worker, which answers each section as JSON text of its own; the page parses those a slice at a
// time, so that a backup of many megabytes never holds the window for the length of one parse.
// Where no worker can start, the page reads the file itself as before.
import { decodeTextInParts, readFile } from "./browser-files.js";
import { runWorkerJob } from "./worker-job.js";

const SLICE_MS = 30;
const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

/** The backup record of a chosen file's text, or the error shown for it. */
export function parseBackupText(text, fileName) {
  try {
    return { ok: true, data: JSON.parse(text.replace(/^\uFEFF/, "")), fileName };
  } catch (e) {
    return { ok: false, error: `Gecersiz yedek: ${e.message}` };
  }
}

/**
 * A read backup as it leaves the worker: its sections each as the UTF-8 bytes of its JSON text
 * (`sectionBytes`), which move to the page without being copied (`transfer`).
 */
export function splitBackup(result) {
  const sections = result.ok ? result.data?.sections : undefined;
  if (!Array.isArray(sections)) return { answer: result, transfer: [] };
  const encoder = new TextEncoder();
  const sectionBytes = sections.map((section) => encoder.encode(JSON.stringify(section)));
  return {
    answer: { ...result, data: { ...result.data, sections: null }, sectionBytes },
    transfer: sectionBytes.map((bytes) => bytes.buffer),
  };
}

/** The read backup again from the answer `splitBackup` made, parsed a slice at a time. */
export async function joinBackup(answer, { sliceMs = SLICE_MS } = {}) {
  if (!Array.isArray(answer.sectionBytes)) return answer;
  const { sectionBytes, ...result } = answer;
  const decoder = new TextDecoder();
  const sections = [];
  let sliceStart = performance.now();
  for (const bytes of sectionBytes) {
    sections.push(JSON.parse(decoder.decode(bytes)));
    if (performance.now() - sliceStart > sliceMs) {
      await nextTurn();
      sliceStart = performance.now();
    }
  }
  return { ...result, data: { ...result.data, sections } };
}

/** The chosen file's backup record: { ok, data, fileName } or { ok: false, error }. */
export async function readBackupFile(win, file) {
  const answer = await runWorkerJob(new URL("./backup-read-worker.js", import.meta.url), { file });
  if (answer) return joinBackup(answer);
  let text;
  try {
    text = await decodeTextInParts(new Uint8Array(await readFile(win, file, "arrayBuffer")));
  } catch {
    return { ok: false, error: "Okuma hatasi" };
  }
  return parseBackupText(text, file.name);
}
