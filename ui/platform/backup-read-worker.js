// Reads, decodes and parses a chosen backup file off the page's thread (backup-reading.js), as a
// job of worker-job.js.
import { decodeTextInParts } from "./browser-files.js";
import { parseBackupText, splitBackup } from "./backup-reading.js";

self.onmessage = async ({ data: { file } }) => {
  let text;
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    text = await decodeTextInParts(bytes, { partBytes: Math.max(1, bytes.length) });
  } catch {
    self.postMessage({ result: { ok: false, error: "Okuma hatasi" } });
    return;
  }
  const { answer, transfer } = splitBackup(parseBackupText(text, file.name));
  self.postMessage({ result: answer }, transfer);
};
