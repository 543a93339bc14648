// Wires the sidebar's two backup entries and the restore window; reads and writes nothing stored.

import { exportBackupFromPage } from "./backup-commands.js";
import {
  applyRestore,
  closeRestoreModal,
  importFromSidebar,
  selectRestoreMode,
} from "./restore-commands.js";
import { bindRestoreWindow } from "./restore-window.js";

export function setupBackup(doc = globalThis.document) {
  doc.getElementById("btn-export-backup")?.addEventListener("click", () => exportBackupFromPage());
  doc.getElementById("btn-import-backup")?.addEventListener("click", () => importFromSidebar());
  bindRestoreWindow({
    selectMode: selectRestoreMode,
    cancel: closeRestoreModal,
    confirm: () => applyRestore(),
  });
}
