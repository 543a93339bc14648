// Writing backups: the sidebar's "Yedek oluştur", the daily copy made at start on the desktop, the
// settings window's note about that copy and its "Yedek Klasörü" button.

import { lastAutoBackupKeyFor } from "../../cloud/store/keys.js";
import { flushEditorSave } from "../editor/editor.js";
import { notesState } from "../state/notes.js";
import { settings } from "../state/settings.js";
import { showToast } from "../widgets/toast.js";
import {
  autoBackupDue,
  autoBackupNoteText,
  backupPayload,
  readBackupTime,
} from "./backup-rules.js";
import { phrase } from "./phrase.js";

const EXPORTED_TOAST_MS = 6500;

const locale = () => globalThis.VeloraI18n?.locale ?? "tr-TR";
const systemMessage = (text) => globalThis.alert(text);

function readItem(storage, key) {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}

/** "Yedek oluştur": every note and the settings into a file the user picks (or a download). */
export async function exportBackupFromPage(api = globalThis.api) {
  // Typing still waiting for its autosave belongs in the backup.
  flushEditorSave();
  const payload = backupPayload({ sections: notesState.sections, settings, now: Date.now() });
  let result;
  try {
    result = await api.exportBackup(payload);
  } catch (error) {
    result = { ok: false, error: error?.message ?? String(error) };
  }
  if (result?.ok) {
    showToast({
      title: "Yedek oluşturuldu",
      detail: result.filePath || "İndirilenler klasörüne kaydedildi.",
      kind: "success",
      timeout: EXPORTED_TOAST_MS,
    });
  } else if (result?.error) {
    systemMessage(phrase("Yedek oluşturulamadı: ", result.error));
  }
  return result;
}

const autoBackupListeners = [];

/** `listener()` runs after every successful daily copy (the settings window redraws its note). */
export function onAutoBackup(listener) {
  autoBackupListeners.push(listener);
}

/**
 * The daily copy: at most once in 24 hours per account, only with notes, and only where the
 * facade can write one (the desktop). Gives the host's answer, or nothing when no copy was tried.
 */
export async function maybeAutoBackup(
  force = false,
  { api = globalThis.api, storage = globalThis.localStorage } = {},
) {
  try {
    if (typeof api?.autoBackup !== "function") return undefined;
    const uid = api.getActiveUid?.() ?? null;
    const key = lastAutoBackupKeyFor(uid);
    const now = Date.now();
    if (!force && !autoBackupDue(readBackupTime(readItem(storage, key)), now)) return undefined;
    if (notesState.sections.length === 0) return undefined;
    const answer = await api.autoBackup(
      backupPayload({ sections: notesState.sections, settings, now, accountUid: uid }),
    );
    if (answer?.ok) {
      try {
        storage.setItem(key, String(Date.now()));
      } catch {
        // Not remembered: the next start makes the day's copy again, which replaces this one.
      }
      for (const listener of autoBackupListeners) listener();
    }
    return answer;
  } catch {
    return undefined;
  }
}

/** The settings window's line about the daily copy. */
export function autoBackupNote({ api = globalThis.api, storage = globalThis.localStorage } = {}) {
  const desktop = typeof api?.autoBackup === "function" && api.platform === "desktop";
  const key = lastAutoBackupKeyFor(api?.getActiveUid?.() ?? null);
  const last = desktop ? readBackupTime(readItem(storage, key)) : 0;
  return autoBackupNoteText({ desktop, last, locale: locale() });
}

/** The settings window's "Yedek Klasörü": shows the backups folder, or says why it cannot. */
export async function openBackupsFolderAction(api = globalThis.api) {
  let result = null;
  try {
    if (typeof api?.openBackupsFolder === "function") result = await api.openBackupsFolder();
  } catch {
    result = null;
  }
  if (!result?.ok)
    systemMessage(
      phrase("Yedek klasörü açılamadı. Bu özellik yalnızca masaüstü uygulamasında kullanılabilir."),
    );
  return result;
}
