// Host commands behind the facade `api`, each with what a plain browser can do instead.

import { chooseFile, downloadText, readFile } from "./browser-files.js";
import { indentedJsonParts } from "./indented-json.js";

/** The largest backup file read, as the host reads them (80 MiB). */
export const MAX_BACKUP_BYTES = 80 * 1024 * 1024;
export const BACKUP_TOO_LARGE = "Yedek dosyası çok büyük (en fazla 80 MB).";

const hostHas = (native, name) => typeof native?.[name] === "function";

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

/** The backup record of a chosen file's text, or the error shown for it. */
export function parseBackupText(text, fileName) {
  try {
    return { ok: true, data: JSON.parse(text.replace(/^\uFEFF/, "")), fileName };
  } catch (e) {
    return { ok: false, error: `Gecersiz yedek: ${e.message}` };
  }
}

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

    async exportBackup(payload) {
      if (hostHas(native, "exportBackup")) return callHost(native, "exportBackup", payload);
      try {
        const name = backupFileName(new Date());
        const text = await indentedJsonParts(payload, "sections");
        downloadText(win, name, text, "application/json");
        return { ok: true, filePath: name };
      } catch (e) {
        return { ok: false, error: e?.message ?? String(e) };
      }
    },

    async importBackup(path) {
      if (hostHas(native, "importBackup")) return callHost(native, "importBackup", path || null);
      const file = await chooseFile(win, ".json,application/json");
      if (!file) return { ok: false, canceled: true };
      // Refused before it is read: a file this size would hold the page for a long time.
      if (file.size > MAX_BACKUP_BYTES) return { ok: false, error: BACKUP_TOO_LARGE };
      let text;
      try {
        text = await readFile(win, file, "text");
      } catch {
        return { ok: false, error: "Okuma hatasi" };
      }
      return parseBackupText(text, file.name);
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
