// An imported text as clean note markup: converted in a worker (in the page when no worker can
// start), then cleaned a part at a time so that a large file never holds the window still.

import { sanitizeHtml } from "../content/sanitize.js";
import { mapInSlices } from "../rules/slices.js";
import { markupParts, partSeparator } from "./markup-parts.js";
import { runWorkerJob } from "../../platform/worker-job.js";

const CONVERTER_URL = new URL("./convert-worker.js", import.meta.url);

/**
 * Clean markup parts of `text` (kind `md`, `text` or `pdf`); joined with `separator` they make
 * the note's content. Each part is self-contained markup, so it can be shown on its own.
 */
export async function convertImport(kind, text, { signal, onProgress } = {}) {
  const raw =
    (await runWorkerJob(CONVERTER_URL, { kind, text }, { signal })) ?? markupParts(kind, text);
  signal?.throwIfAborted();
  const parts = await mapInSlices(raw, sanitizeHtml, { signal, onProgress });
  return { parts, separator: partSeparator(kind) };
}
