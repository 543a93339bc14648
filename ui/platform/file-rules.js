// Pure rules of the files the user imports and exports: names, kinds, types, size limits and the
// document printed for a PDF in a browser.

export const IMPORT_ACCEPT =
  ".txt,.md,.markdown,.mdown,.pdf,text/plain,text/markdown,application/pdf";

// A text file is decoded in parts into one note; a PDF's bytes go to the PDF reader, which pages
// them.
const MB = 1024 * 1024;
export const IMPORT_LIMITS = { text: 200 * MB, md: 200 * MB, pdf: 200 * MB };
const LIMIT_TEXTS = { text: "200 MB", md: "200 MB", pdf: "200 MB" };

/** `pdf`, `md` (md, markdown, mdown) or `text`, from the text after the last dot, any case. */
export function importKindOf(fileName) {
  const name = String(fileName ?? "");
  const dot = name.lastIndexOf(".");
  const ext = dot >= 0 ? name.slice(dot + 1).toLowerCase() : "";
  if (ext === "pdf") return "pdf";
  if (ext === "md" || ext === "markdown" || ext === "mdown") return "md";
  return "text";
}

/** The message for a file too large to import, or null when its size is fine. */
export function importSizeError(kind, size) {
  if (!(size > IMPORT_LIMITS[kind])) return null;
  return `Dosya çok büyük (en fazla ${LIMIT_TEXTS[kind]}).`;
}

/** The title, made fit for a file name in a browser download; "belge" when nothing is left. */
export function safeFileName(title) {
  const name = String(title ?? "belge")
    .trim()
    .replace(/[\\/:*?"<>|]+/g, "-")
    .replace(/\s+/g, " ");
  return name === "" ? "belge" : name;
}

const TEXT_TYPES = {
  md: "text/markdown;charset=utf-8",
  html: "text/html;charset=utf-8",
  txt: "text/plain;charset=utf-8",
};

export const exportExtension = (ext) => (ext in TEXT_TYPES ? ext : "txt");
export const exportType = (ext) => TEXT_TYPES[exportExtension(ext)];

const PRINT_STYLE = `html, body { margin: 0; padding: 0; background: #fff; color: #111; }
body { font-family: "Segoe UI", Roboto, Arial, Helvetica, sans-serif; font-size: 13pt; line-height: 1.6; padding: 40px; }
h1, h2, h3 { font-weight: 700; color: #111; margin: 0.6em 0 0.3em; page-break-after: avoid; }
p, div { margin: 0.4em 0; }
img { max-width: 100%; height: auto; }
b, strong { font-weight: 700; }
i, em { font-style: italic; }
u { text-decoration: underline; }`;

const TITLE_ESCAPES = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" };

/** The whole document a browser prints for a note: its title, the print styles and the body. */
export function buildPdfHtml(title, html) {
  const body = String(html ?? "").replace(/<script\b[^>]*>[\s\S]*?<\/script\s*>/gi, "");
  const text = String(title ?? "");
  const name = text === "" ? "Belge" : text.replace(/[&<>"]/g, (c) => TITLE_ESCAPES[c]);
  return `<!doctype html><html lang="tr"><head><meta charset="utf-8"><title>${name}</title><style>${PRINT_STYLE}</style></head><body>${body}</body></html>`;
}

/** A web address: http:// or https://, any case. */
export const isWebAddress = (address) => /^https?:\/\//i.test(String(address ?? ""));
