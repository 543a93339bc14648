// The text of a PDF through PDF.js, loaded into the page on first use. Pages are read one at a
// time in the library's worker, so the window stays responsive however long the document is.

import { documentText, pageText } from "./import-rules.js";

const LIBRARY_URL = new URL("../../vendor/pdfjs/pdf.min.js", import.meta.url).href;
const WORKER_URL = new URL("../../vendor/pdfjs/pdf.worker.min.js", import.meta.url).href;
const LOAD_ERROR = "PDF kütüphanesi yüklenemedi";

let loading = null;

function addLibraryScript(doc) {
  return new Promise((resolve, reject) => {
    const script = doc.createElement("script");
    script.src = LIBRARY_URL;
    script.onload = () => {
      if (globalThis.pdfjsLib) resolve(globalThis.pdfjsLib);
      else reject(new Error(LOAD_ERROR));
    };
    script.onerror = () => {
      script.remove();
      reject(new Error(LOAD_ERROR));
    };
    doc.head.appendChild(script);
  });
}

/** The library, loaded once; a failed load is forgotten so that a later import tries again. */
export function loadPdfLibrary(doc = globalThis.document) {
  if (!loading) {
    loading = (globalThis.pdfjsLib ? Promise.resolve(globalThis.pdfjsLib) : addLibraryScript(doc))
      .then((lib) => {
        if (!lib.GlobalWorkerOptions.workerSrc) lib.GlobalWorkerOptions.workerSrc = WORKER_URL;
        return lib;
      })
      .catch((error) => {
        loading = null;
        throw error;
      });
  }
  return loading;
}

/**
 * The document's text, page by page. `onProgress(page, pages)` after each page; `signal` stops
 * the reading (the promise then rejects with the signal's reason). The document and the library's
 * worker are released in every case.
 */
export async function extractPdfText(bytes, { onProgress, signal } = {}) {
  signal?.throwIfAborted();
  const lib = await loadPdfLibrary();
  signal?.throwIfAborted();
  // Fonts are never compiled to code: text needs no glyphs, and a crafted font must not run
  // script in the page.
  const task = lib.getDocument({ data: bytes, isEvalSupported: false });
  const stop = () => task.destroy();
  signal?.addEventListener("abort", stop);
  try {
    const pdf = await task.promise;
    const pages = [];
    for (let n = 1; n <= pdf.numPages; n += 1) {
      signal?.throwIfAborted();
      const page = await pdf.getPage(n);
      const content = await page.getTextContent();
      pages.push(pageText(content.items));
      page.cleanup();
      onProgress?.(n, pdf.numPages);
    }
    signal?.throwIfAborted();
    return documentText(pages);
  } catch (error) {
    signal?.throwIfAborted();
    throw error;
  } finally {
    signal?.removeEventListener("abort", stop);
    await task.destroy().catch(() => {});
    globalThis.gc?.();
  }
}
