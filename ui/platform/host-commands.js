// Host commands behind the facade `api`, each with what a plain browser can do instead.

import {
  chooseFile,
  decodeTextInParts,
  DOWNLOAD_ADDRESS_LIFE_MS,
  downloadAddress,
  downloadAppFile,
  downloadText,
  printViaBrowser,
  readFile,
} from "./browser-files.js";
import {
  IMPORT_ACCEPT,
  buildPdfHtml,
  exportExtension,
  exportType,
  importKindOf,
  importSizeError,
  isWebAddress,
  safeFileName,
} from "./file-rules.js";
import { readBackupFile } from "./backup-reading.js";
import { indentedJsonParts } from "./indented-json.js";

/** The largest backup file read, as the host reads them (80 MiB). */
export const MAX_BACKUP_BYTES = 80 * 1024 * 1024;
export const BACKUP_TOO_LARGE = "Yedek dosyası çok büyük (en fazla 80 MB).";

const hostHas = (native, name) => typeof native?.[name] === "function";
const failure = (e) => ({ ok: false, error: e?.message ?? String(e) });
// A host that cannot do a thing (or answers nothing) leaves it to the browser; a cancel or a
// real error is the user's answer.
const hostDecided = (result) => Boolean(result) && (result.ok || !result.unsupported);

/** A host call that rejects (the shell refused the arguments) still answers a result record. */
async function callHost(native, name, ...args) {
  try {
    return await native[name](...args);
  } catch (e) {
    return { ok: false, error: e?.message ?? String(e) };
  }
}

/** "velora-yedek-2025-03-01T09-05-07.json": UTC, seconds precision, no colons. */
export const backupFileName = (date) =>
  `velora-yedek-${date.toISOString().slice(0, 19).replace(/:/g, "-")}.json`;

/** The user guide of each language: the application's own file, and the name it is saved under. */
export const GUIDE_DOCUMENTS = {
  tr: { path: "guide/velora-kullanim-kilavuzu.pdf", name: "Velora-Kullanim-Kilavuzu.pdf" },
  en: { path: "guide/velora-user-guide.pdf", name: "Velora-User-Guide.pdf" },
};

export const confirmText = (opts) => {
  const message = opts?.message ?? "";
  return opts?.detail ? `${message}\n\n${opts.detail}` : message;
};

/** `win` is the page's window; `native` the host bridge, or null in a browser. */
export function createHostCommands({ native, win }) {
  return {
    async pickImage() {
      if (hostHas(native, "pickImage")) return callHost(native, "pickImage");
      const file = await chooseFile(win, "image/*");
      if (!file) return { ok: false, canceled: true };
      try {
        return { ok: true, dataUrl: await readFile(win, file, "dataUrl") };
      } catch {
        return { ok: false, error: "Okuma hatasi" };
      }
    },

    /**
     * A text, Markdown or PDF file chosen by the user, read for import: the same chooser on the
     * desktop and in a browser. A file over its kind's size limit is refused before it is read.
     */
    async pickImportFile() {
      const file = await chooseFile(win, IMPORT_ACCEPT);
      if (!file) return { ok: false, canceled: true };
      const kind = importKindOf(file.name);
      const tooLarge = importSizeError(kind, file.size);
      if (tooLarge) return { ok: false, error: tooLarge };
      try {
        if (kind === "pdf") {
          const arrayBuffer = await readFile(win, file, "arrayBuffer");
          return { ok: true, fileName: file.name, kind, arrayBuffer };
        }
        const bytes = new Uint8Array(await readFile(win, file, "arrayBuffer"));
        return { ok: true, fileName: file.name, kind, text: await decodeTextInParts(bytes) };
      } catch {
        return { ok: false, error: "Dosya okunamadi" };
      }
    },

    async exportTxt(title, text, ext) {
      if (hostHas(native, "saveTextFile"))
        return callHost(native, "saveTextFile", title, text, ext);
      const extension = exportExtension(ext);
      const name = `${safeFileName(title)}.${extension}`;
      try {
        // The byte-order mark lets Windows editors read the Turkish letters as UTF-8.
        downloadText(win, name, `\uFEFF${text ?? ""}`, exportType(extension));
        return { ok: true, filePath: name };
      } catch (e) {
        return failure(e);
      }
    },

    async exportPdf(title, html) {
      if (hostHas(native, "exportPdf")) {
        const result = await callHost(native, "exportPdf", title, html);
        if (hostDecided(result)) return result;
      }
      return printViaBrowser(win, buildPdfHtml(title, html));
    },

    /** A link of a note: the system browser on the desktop, else a new tab knowing nothing of us. */
    async openExternal(url) {
      if (hostHas(native, "openExternal")) return callHost(native, "openExternal", url);
      if (!isWebAddress(url)) return { ok: false, error: "Gecersiz baglanti" };
      win.open(String(url), "_blank", "noopener,noreferrer");
      return { ok: true };
    },

    /**
     * `addressOf(payload, lifeMs)` may give the file ready made behind a `blob:` address alive for
     * `lifeMs` (or null), written off the page's thread; otherwise the page writes it. The host's
     * file gets the notes' history as its last member from `historyOf(sections)` (null for none).
     */
    async exportBackup(payload, { addressOf, historyOf } = {}) {
      if (hostHas(native, "exportBackup")) {
        const member = historyOf ? await historyOf(payload.sections).catch(() => null) : null;
        return callHost(native, "exportBackup", member ? { ...payload, history: member } : payload);
      }
      try {
        const name = backupFileName(new Date());
        const made = addressOf ? await addressOf(payload, DOWNLOAD_ADDRESS_LIFE_MS) : null;
        if (made) downloadAddress(win, name, made);
        else downloadText(win, name, await indentedJsonParts(payload), "application/json");
        return { ok: true, filePath: name };
      } catch (e) {
        return failure(e);
      }
    },

    async importBackup(path) {
      if (hostHas(native, "importBackup")) return callHost(native, "importBackup", path || null);
      const file = await chooseFile(win, ".json,application/json");
      if (!file) return { ok: false, canceled: true };
      // Refused before it is read: a file this size would hold the page for a long time.
      if (file.size > MAX_BACKUP_BYTES) return { ok: false, error: BACKUP_TOO_LARGE };
      return readBackupFile(win, file);
    },

    async findBackups() {
      if (hostHas(native, "findBackups")) return callHost(native, "findBackups");
      return { ok: true, backups: [] };
    },

    async autoBackup(payload) {
      if (hostHas(native, "autoBackup")) return callHost(native, "autoBackup", payload);
      return { ok: false, unsupported: true };
    },

    async openBackupsFolder() {
      if (hostHas(native, "openBackupsFolder")) return callHost(native, "openBackupsFolder");
      return { ok: false, unsupported: true };
    },

    /** The guide as PDF: the host's save dialog, else (or where the host has none) a download. */
    async saveGuidePdf(lang) {
      const which = lang === "en" ? "en" : "tr";
      if (hostHas(native, "saveGuidePdf")) {
        const result = await callHost(native, "saveGuidePdf", which);
        if (hostDecided(result)) return result;
      }
      const { path, name } = GUIDE_DOCUMENTS[which];
      try {
        await downloadAppFile(win, path, name);
        return { ok: true, filePath: name };
      } catch (e) {
        return failure(e);
      }
    },

    /** The workspace's confirmation window when the page has one, else the host's, else the browser's. */
    async confirm(opts) {
      try {
        if (typeof win.VeloraConfirm === "function")
          return (await win.VeloraConfirm(opts)) === true;
        if (hostHas(native, "confirm")) return (await native.confirm(opts)) === true;
        return win.confirm(confirmText(opts)) === true;
      } catch {
        return false;
      }
    },
  };
}
