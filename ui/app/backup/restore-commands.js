// Restoring a backup: reading the file (from the sidebar entry, or the one-time offer of a backup
// found on this computer), the restore window's state, and applying the backup by merging it
// beside the notes or replacing them. A restore is never half applied: until the notes are
// written nothing stored changes, and a failed write puts the previous notes back on screen.

import { migrationOfferedKeyFor } from "../../cloud/store/keys.js";
import { formatCount } from "../content/note-text.js";
import { cancelScheduledSave, snapshotEditor } from "../editor/editor.js";
import { orderVisible } from "../rules/notes-rules.js";
import {
  normalizeSectionsList,
  notesState,
  persistSectionsToDevice,
  setSections,
} from "../state/notes.js";
import { applySettings, saveSettings, settings } from "../state/settings.js";
import { whilePollingPaused } from "../sync/polling.js";
import { saveTrash, trashState } from "../trash/trash.js";
import { openFirstSection, openSection, redrawAll, updateEmptyState } from "../views/navigation.js";
import { showToast } from "../widgets/toast.js";
import { namesOtherAccount, offerableBackup } from "./backup-rules.js";
import { phrase, verbatim } from "./phrase.js";
import {
  backupTime,
  countRestoreStats,
  countsText,
  createSectionPreparer,
  effectLine,
  numberAfter,
  prepareImportedSections,
  replaceDetailPieces,
  replaceNeedsQuestion,
  settingsFromBackup,
  usedInList,
} from "./restore-rules.js";
import {
  hideRestoreWindow,
  renderConfirmLabel,
  renderRestoreBusy,
  renderRestoreMode,
  renderRestoreProgress,
  renderRestoreStatus,
  renderRestoreSummary,
  showRestoreWindow,
} from "./restore-window.js";

const RESTORED_TOAST_MS = 5000;
// A restore of many thousands of notes is rebuilt in slices of about this length, so that the
// window keeps drawing its progress.
const SLICE_MS = 40;

/** `pending`: the backup under consideration; `busy`: a restore is being applied. */
export const restoreState = { pending: null, busy: false, mode: "merge" };

const isRecord = (v) => v !== null && typeof v === "object" && !Array.isArray(v);
const locale = () => globalThis.VeloraI18n?.locale ?? "tr-TR";
const counts = (stats) => countsText(stats, (n) => formatCount(n, locale()));
const systemMessage = (text) => globalThis.alert(text);
const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

function summaryText({ stats, fileName, data }) {
  const pieces = ["Yedekte ", counts(stats)];
  if (fileName) pieces.push(" · ", verbatim(fileName));
  const when = backupTime(data?.exported_at);
  if (when !== null) pieces.push(" · ", verbatim(new Date(when).toLocaleString(locale())));
  return phrase(...pieces);
}

function showMode() {
  const pending = restoreState.pending;
  const current = countRestoreStats(notesState.sections);
  const line = effectLine(
    restoreState.mode,
    { ...current, text: counts(current) },
    { ...pending.stats, text: counts(pending.stats) },
  );
  renderRestoreMode({
    mode: restoreState.mode,
    effect: phrase(...line.pieces),
    danger: line.danger,
    confirmLabel: phrase(line.confirmLabel),
  });
}

function setRestoreBusy(busy) {
  restoreState.busy = busy;
  renderRestoreBusy(busy);
  if (busy) renderConfirmLabel(phrase("İçe aktarılıyor…"));
  else if (restoreState.pending) showMode();
  else renderConfirmLabel(phrase("İçe Aktar"));
}

/** Opens the window for a backup's `sections`; false when nothing in it can be restored. */
export function openRestoreModal(incoming, data, fileName) {
  if (restoreState.busy) return false;
  const prepared = prepareImportedSections(incoming);
  if (prepared.length === 0) {
    systemMessage(phrase("Bu yedekte içe aktarılacak bölüm bulunamadı."));
    return false;
  }
  restoreState.pending = {
    incoming,
    data,
    fileName: typeof fileName === "string" ? fileName : "",
    stats: countRestoreStats(prepared),
  };
  restoreState.mode = "merge";
  renderRestoreSummary(summaryText(restoreState.pending));
  renderRestoreStatus("");
  renderRestoreProgress(undefined);
  setRestoreBusy(false);
  showRestoreWindow();
  return true;
}

export function closeRestoreModal() {
  if (restoreState.busy) return;
  hideRestoreWindow();
  restoreState.pending = null;
  renderRestoreStatus("");
  renderRestoreProgress(undefined);
}

export function selectRestoreMode(mode) {
  if (restoreState.busy || !restoreState.pending) return;
  if (mode !== "merge" && mode !== "replace") return;
  restoreState.mode = mode;
  showMode();
}

/**
 * The prepared sections, built a slice at a time with the progress shown between slices, and
 * the notes' ids in the backup → their ids now.
 */
async function prepareInSlices(incoming, options) {
  const { prepare, renamed } = createSectionPreparer(options);
  const list = Array.isArray(incoming) ? incoming : [];
  const prepared = [];
  let sliceStart = performance.now();
  for (let i = 0; i < list.length; i += 1) {
    const section = prepare(list[i], i);
    if (section) prepared.push(section);
    if (performance.now() - sliceStart > SLICE_MS) {
      renderRestoreProgress((i + 1) / list.length);
      await nextTurn();
      sliceStart = performance.now();
    }
  }
  return { prepared, renamed };
}

/**
 * A merged backup's notes bring their history (the backup's optional member "history") under
 * the ids they now have; a replacing restore keeps the device's. Not waited for: the notes are
 * restored whether or not their history follows.
 */
function restoreHistoryOf(api, data, renamed) {
  if (!isRecord(data?.history) || typeof api.restoreHistory !== "function") return;
  api
    .restoreHistory(data.history, renamed)
    .catch((e) => console.warn("[history]", e?.message ?? e));
}

function replaceQuestion(current, incoming) {
  const trashCount = trashState.items.length;
  return {
    title: "Mevcut Notları Değiştir",
    message:
      "Bu hesaptaki tüm bölüm ve notlar silinip yedekteki içerik yüklenecek. Devam edilsin mi?",
    detail: phrase(
      ...replaceDetailPieces({
        current: counts(current),
        trashCount: trashCount > 0 ? formatCount(trashCount, locale()) : 0,
        incoming: counts(incoming),
      }),
    ),
    confirmLabel: "Sil ve Yükle",
  };
}

/**
 * Everything up to and including the write of the notes, with polling held back. Merged sections
 * join the list as it is when they are ready, so nothing done to the notes meanwhile is lost.
 * Gives null when the user declined; throws when nothing was committed.
 */
async function restoreWhilePaused(api, pending, mode) {
  if (mode === "replace") {
    const current = countRestoreStats(notesState.sections);
    if (replaceNeedsQuestion(current, trashState.items.length)) {
      const yes = await api.confirm(replaceQuestion(current, pending.stats));
      if (!yes) return null;
    }
  }
  cancelScheduledSave();
  snapshotEditor();
  renderRestoreStatus(phrase("Yedek hazırlanıyor…"));
  renderRestoreProgress(0);
  const used = mode === "merge" ? usedInList(notesState.sections) : null;
  const { prepared, renamed } = await prepareInSlices(
    pending.incoming,
    used ? { usedIds: used.ids, usedNames: used.names, freshIds: true } : { preserveHidden: true },
  );
  if (prepared.length === 0) throw new Error("Yedekte geçerli bölüm bulunamadı.");

  renderRestoreStatus(phrase("Kaydediliyor…"));
  renderRestoreProgress(null);
  const added = mode === "merge" ? numberAfter(notesState.sections, prepared) : prepared;
  setSections(mode === "merge" ? [...notesState.sections, ...added] : added);
  normalizeSectionsList();
  // The restore is done once the device holds the notes; the upload follows (see applyRestore).
  await persistSectionsToDevice(api);
  if (mode === "merge") restoreHistoryOf(api, pending.data, renamed);

  // Committed: the rest belongs to the replaced account state and cannot undo the notes.
  if (mode === "replace") {
    Object.assign(settings, settingsFromBackup(prepared, pending.data?.settings));
    saveSettings(api);
    applySettings();
    trashState.items = [];
    saveTrash(api);
  }
  return added;
}

function showRestored(mode, added) {
  hideRestoreWindow();
  restoreState.pending = null;
  renderRestoreStatus("");
  renderRestoreProgress(undefined);
  const first = orderVisible(added, settings.hiddenSections)[0];
  if (first) openSection(first.id);
  else openFirstSection();
  updateEmptyState();
  const text = counts(countRestoreStats(added));
  showToast({
    title:
      mode === "replace"
        ? phrase("Yedek geri yüklendi: ", text, ".")
        : phrase("Yedekten ", text, " eklendi."),
    kind: "success",
    timeout: RESTORED_TOAST_MS,
  });
}

/** The confirm button: applies the pending backup in the chosen mode. True once restored. */
export async function applyRestore(api = globalThis.api) {
  const pending = restoreState.pending;
  if (!pending || restoreState.busy) return false;
  const mode = restoreState.mode;
  const previous = notesState.sections;
  setRestoreBusy(true);
  renderRestoreStatus("");
  let added;
  try {
    added = await whilePollingPaused(() => restoreWhilePaused(api, pending, mode));
  } catch (error) {
    notesState.sections = previous;
    redrawAll();
    renderRestoreProgress(undefined);
    renderRestoreStatus(phrase("İçe aktarılamadı: ", error?.message ?? String(error)), {
      error: true,
    });
    setRestoreBusy(false);
    return false;
  }
  setRestoreBusy(false);
  if (added) Promise.resolve(api.syncNow?.()).catch(() => {});
  if (!added) {
    renderRestoreProgress(undefined);
    renderRestoreStatus(phrase("İşlem iptal edildi."));
    return false;
  }
  showRestored(mode, added);
  return true;
}

/** A read backup: its `sections` open the window, anything else is reported. */
function openReadBackup(result) {
  const data = result.data;
  if (!isRecord(data)) systemMessage(phrase("Geçersiz yedek dosyası."));
  else if (!Array.isArray(data.sections)) systemMessage(phrase("Yedekte sections bulunamadı."));
  else openRestoreModal(data.sections, data, result.fileName);
}

/** The sidebar entry: choose a backup file and open the window for it. */
export async function importFromSidebar(api = globalThis.api, auth = globalThis.veloraAuth) {
  if (restoreState.busy) return;
  let signedIn = true;
  try {
    signedIn = Boolean(await auth.isLoggedIn());
  } catch {
    // A failed question counts as signed in: the sign-in gate already let the workspace start.
  }
  if (!signedIn) {
    systemMessage(phrase("İçe aktarma için önce giriş yapmalısın."));
    return;
  }
  const result = await api.importBackup();
  if (!result?.ok) {
    if (result?.error) systemMessage(phrase(result.error));
    return;
  }
  openReadBackup(result);
}

function offerMarked(storage, key) {
  try {
    return storage.getItem(key) !== null;
  } catch {
    // Unreadable storage cannot remember the offer either; asking at every start would nag.
    return true;
  }
}

/**
 * Once per account on this computer: when the account has no notes yet and a backup it may see
 * lies nearby (the desktop lists them), offer to restore it.
 */
export async function maybeOfferMigration({
  api = globalThis.api,
  native = globalThis.veloraNative,
  storage = globalThis.localStorage,
} = {}) {
  if (typeof native?.findBackups !== "function" || notesState.sections.length > 0) return;
  const uid = api?.getActiveUid?.();
  if (!uid) return;
  const key = migrationOfferedKeyFor(uid);
  if (offerMarked(storage, key)) return;
  let found;
  try {
    found = await native.findBackups();
  } catch {
    return;
  }
  const entry = found?.ok ? offerableBackup(found.backups, uid) : null;
  if (!entry) return;
  try {
    storage.setItem(key, String(Date.now()));
  } catch {
    // Not remembered: the offer may come again at the next start.
  }
  const yes = await api.confirm({
    title: "Eski yedeğin bulundu",
    message: phrase(verbatim(entry.name), " bu bilgisayarda duruyor."),
    detail:
      "Notların yeni sürüme aktarılsın mı? Daha sonra Ayarlar → Yedekten geri yükle ile de aktarabilirsin.",
    confirmLabel: "Geri yükle",
    tone: "info",
  });
  if (!yes) return;
  const result = await api.importBackup(entry.path);
  if (!result?.ok) {
    if (result?.error) systemMessage(phrase("Yedek okunamadı: ", result.error));
    return;
  }
  if (namesOtherAccount(result.data, uid)) {
    systemMessage(phrase("Bu yedek başka bir hesaba ait; bu hesaba aktarılamaz."));
    return;
  }
  openReadBackup(result);
}
