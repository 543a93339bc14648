// An imported text as clean note markup: converted in a worker (in the page when no worker can
// start), then cleaned a part at a time so that a large file never holds the window still.

import { sanitizeHtml } from "../content/sanitize.js";
import { markdownBlocks, textBlocks } from "../content/markdown-to-html.js";
import { mapInSlices } from "../rules/slices.js";
import { runWorkerJob } from "./worker-job.js";

// Blocks are cleaned in parts of about this many characters: one call to the cleaner per part.
const PART_CHARS = 32 * 1024;
const CONVERTER_URL = new URL("./convert-worker.js", import.meta.url);

function blocksInPage(kind, text) {
  return kind === "md" ? markdownBlocks(text) : textBlocks(text);
}

/** Neighbouring blocks gathered into parts of about `PART_CHARS` characters. */
export function gatherParts(blocks, separator) {
  const parts = [];
  let part = [];
  let size = 0;
  for (const block of blocks) {
    part.push(block);
    size += block.length;
    if (size >= PART_CHARS) {
      parts.push(part.join(separator));
      part = [];
      size = 0;
    }
  }
  if (part.length > 0) parts.push(part.join(separator));
  return parts;
}

/**
 * Clean markup parts of `text` (kind `md`, `text` or `pdf`); joined with `separator` they make
 * the note's content. Each part is self-contained markup, so it can be shown on its own.
 */
export async function convertImport(kind, text, { signal, onProgress } = {}) {
  const blocks =
    (await runWorkerJob(CONVERTER_URL, { kind, text }, { signal })) ?? blocksInPage(kind, text);
  signal?.throwIfAborted();
  const separator = kind === "md" ? "\n" : "";
  const parts = await mapInSlices(gatherParts(blocks, separator), sanitizeHtml, {
    signal,
    onProgress,
  });
  return { parts, separator };
}
