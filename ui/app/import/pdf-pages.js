// A PDF's text read page by page with PDF.js, wherever the library was loaded: in the import's
// own worker, or in the page when no worker can start; and where the library's files are.

import { documentText, pageText } from "./import-rules.js";

export const PDF_LOAD_ERROR = "PDF kütüphanesi yüklenemedi";
export const PDF_LIBRARY_URL = new URL("../../vendor/pdfjs/pdf.min.js", import.meta.url).href;
// The library's parser: run in a worker of its own, or in the library's thread where it is loaded.
export const PDF_PARSER_URL = new URL("../../vendor/pdfjs/pdf.worker.min.js", import.meta.url).href;

/**
 * The document's text, page by page, through the library `lib`. `onProgress(page, pages)` after
 * each page; `signal` stops the reading (the promise then rejects with the signal's reason). The
 * document is released in every case.
 */
export async function readPdfText(lib, bytes, { onProgress, signal } = {}) {
  signal?.throwIfAborted();
  // Fonts are never compiled to code: text needs no glyphs, and a crafted font must not run
  // script.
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
  }
}
