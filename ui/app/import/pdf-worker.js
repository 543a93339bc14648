// Reads an imported PDF's text away from the page's thread. PDF.js and its parser are both loaded
// here: with the parser present the library runs it in this same thread instead of starting a
// worker of its own, so the page never evaluates the library and keeps answering input.
import { PDF_LIBRARY_URL, PDF_LOAD_ERROR, PDF_PARSER_URL, readPdfText } from "./pdf-pages.js";

async function loadLibrary() {
  try {
    await import(PDF_PARSER_URL);
    await import(PDF_LIBRARY_URL);
  } catch {
    throw new Error(PDF_LOAD_ERROR);
  }
  if (!globalThis.pdfjsLib || !globalThis.pdfjsWorker) throw new Error(PDF_LOAD_ERROR);
  return globalThis.pdfjsLib;
}

globalThis.onmessage = async ({ data }) => {
  try {
    const lib = await loadLibrary();
    const text = await readPdfText(lib, data.bytes, {
      onProgress: (page, pages) => globalThis.postMessage({ progress: [page, pages] }),
    });
    globalThis.postMessage({ result: text });
  } catch (error) {
    globalThis.postMessage({ error: error?.message ?? String(error) });
  }
};
