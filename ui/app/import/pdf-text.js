// The text of an imported PDF. PDF.js runs in the import's own worker, so the page never
// evaluates the library; where no worker can start, the library is loaded into the page on first
// use and reads the pages in its own worker.

import { PDF_LIBRARY_URL, PDF_LOAD_ERROR, PDF_PARSER_URL, readPdfText } from "./pdf-pages.js";
import { runWorkerJob } from "../../platform/worker-job.js";

const READER_URL = new URL("./pdf-worker.js", import.meta.url);

let loading = null;

function addLibraryScript(doc) {
  return new Promise((resolve, reject) => {
    const script = doc.createElement("script");
    script.src = PDF_LIBRARY_URL;
    script.onload = () => {
      if (globalThis.pdfjsLib) resolve(globalThis.pdfjsLib);
      else reject(new Error(PDF_LOAD_ERROR));
    };
    script.onerror = () => {
      script.remove();
      reject(new Error(PDF_LOAD_ERROR));
    };
    doc.head.appendChild(script);
  });
}

/** The library in the page, loaded once; a failed load is forgotten, to be tried again. */
function loadPdfLibrary(doc = globalThis.document) {
  if (!loading) {
    loading = (globalThis.pdfjsLib ? Promise.resolve(globalThis.pdfjsLib) : addLibraryScript(doc))
      .then((lib) => {
        if (!lib.GlobalWorkerOptions.workerSrc) lib.GlobalWorkerOptions.workerSrc = PDF_PARSER_URL;
        return lib;
      })
      .catch((error) => {
        loading = null;
        throw error;
      });
  }
  return loading;
}

async function readInPage(bytes, options) {
  const lib = await loadPdfLibrary();
  try {
    return await readPdfText(lib, bytes, options);
  } finally {
    globalThis.gc?.();
  }
}

/**
 * The document's text, page by page. `onProgress(page, pages)` after each page; `signal` stops
 * the reading (the promise then rejects with the signal's reason) and ends the worker.
 */
export async function extractPdfText(bytes, { onProgress, signal } = {}) {
  // The bytes are copied to the worker, not handed over: the page still needs them if the worker
  // cannot run.
  const text = await runWorkerJob(READER_URL, { bytes }, { onProgress, signal });
  if (text !== null) return text;
  signal?.throwIfAborted();
  return readInPage(bytes, { onProgress, signal });
}
