// Importing a text, Markdown or PDF file as a new note of the open section or group: choose,
// read (a PDF page by page, with progress), convert and clean, preview, then add on confirmation.

import { getActiveGroup, getActiveSection, persistSections } from "../state/notes.js";
import { refreshActiveView } from "../views/navigation.js";
import { giveWay } from "../rules/slices.js";
import { uid } from "../../shared/uid.js";
import { convertImport } from "./convert.js";
import { importTarget, importedNote, looksLikeText, titleFromFileName } from "./import-rules.js";
import {
  closeImportWindow,
  drawImportPreview,
  importTitleValue,
  openImportWindow,
  setImportReady,
  showNotText,
  setImportStatus,
  showKindStatus,
} from "./import-window.js";
import { extractPdfText } from "./pdf-text.js";

let pending = null; // { parts, separator }: the clean markup of the file in the window
let reading = null; // the AbortController of the reading under way

const messageBox = (text) => globalThis.alert(text);

const percent = (done, total) =>
  new Intl.NumberFormat(globalThis.VeloraI18n?.locale ?? "tr-TR", { style: "percent" }).format(
    total > 0 ? done / total : 1,
  );

function stopReading() {
  reading?.abort();
  reading = null;
}

async function readPdf(picked, signal) {
  setImportStatus("PDF okunuyor…");
  const text = await extractPdfText(picked.arrayBuffer, {
    signal,
    onProgress: (page, pages) =>
      setImportStatus("PDF okunuyor…", { progress: `${page} / ${pages}` }),
  });
  return text.trim() === "" ? null : text;
}

async function prepare(picked) {
  stopReading();
  pending = null;
  const controller = new AbortController();
  reading = controller;
  const { signal } = controller;
  const { kind } = picked;
  openImportWindow(titleFromFileName(picked.fileName));
  try {
    const text = kind === "pdf" ? await readPdf(picked, signal) : picked.text;
    if (text === null) {
      closeImportWindow();
      messageBox("Bu PDF'de çıkarılabilir metin bulunamadı (taranmış görüntü olabilir).");
      return;
    }
    // Import stays off: a note of replacement characters helps no one.
    if (kind !== "pdf" && !looksLikeText(text)) {
      showNotText();
      return;
    }
    setImportStatus("Hazırlanıyor…");
    const converted = await convertImport(kind, text, {
      signal,
      onProgress: (done, total) =>
        setImportStatus("Hazırlanıyor…", { progress: percent(done, total) }),
    });
    pending = converted;
    showKindStatus(kind);
    setImportReady(true);
    drawImportPreview(kind === "md" ? { parts: converted.parts } : { text });
  } catch (error) {
    if (signal.aborted) return;
    closeImportWindow();
    const reason = error?.message ?? String(error);
    messageBox(kind === "pdf" ? `PDF okunamadı: ${reason}` : `İçe aktarılamadı: ${reason}`);
  } finally {
    if (reading === controller) reading = null;
  }
}

/** "İçe aktar…": the chooser opens within the click, as browsers require. */
export function openImportPicker() {
  if (!getActiveSection()) {
    messageBox("Önce bir bölüm aç.");
    return Promise.resolve();
  }
  return globalThis.api.pickImportFile().then((picked) => {
    if (picked?.ok) return prepare(picked);
    if (picked?.error) messageBox(picked.error);
    return undefined;
  });
}

/**
 * Adds the note; the list's redraw and the write of the notes each run as a task of their own,
 * since each reads the whole (possibly many-megabyte) note.
 */
export async function confirmImport() {
  if (!pending) return;
  const section = getActiveSection();
  const target = importTarget(section, getActiveGroup());
  if (target.error) {
    setImportStatus(target.error, { error: true });
    return;
  }
  const content = pending.parts.join(pending.separator);
  const now = Date.now();
  target.items.push(importedNote({ id: uid("i"), title: importTitleValue(), content, now }));
  pending = null;
  closeImportWindow();
  await giveWay();
  refreshActiveView();
  await giveWay();
  persistSections();
}

export function cancelImport() {
  stopReading();
  pending = null;
  closeImportWindow();
}
