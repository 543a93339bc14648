// What the trash window does: opening it (the list in memory shows at once; the stored trash is
// read and purged behind it), restoring one entry from its row, and emptying the trash for good
// after a question.

import { formatCount } from "../content/note-text.js";
import { byId } from "../widgets/dom.js";
import { t } from "../widgets/interface-text.js";
import { dismissAllToasts, showToast } from "../widgets/toast.js";
import { clearTrash, loadTrash, restoreTrashEntry, trashState } from "./trash.js";
import { purgeExpired, sameEntries } from "./trash-rules.js";
import {
  bindTrashWindow,
  hideTrashWindow,
  isTrashWindowOpen,
  removeTrashRow,
  renderTrashList,
  renderTrashLoading,
  setTrashRowBusy,
  showTrashWindow,
} from "./trash-window.js";

const RESTORED_TOAST_MS = 2500;

export async function openTrashModal() {
  showTrashWindow();
  const shown = trashState.loaded ? purgeExpired(trashState.items) : null;
  if (shown) renderTrashList(shown);
  else renderTrashLoading();
  await loadTrash();
  // Redrawn only when the read brought something new, so a list already scrolled stays put.
  if (isTrashWindowOpen() && !(shown && sameEntries(shown, trashState.items)))
    renderTrashList(trashState.items);
}

export function closeTrashModal() {
  hideTrashWindow();
}

async function restoreFromWindow(entryId) {
  setTrashRowBusy(entryId, true);
  const restored = await restoreTrashEntry(entryId);
  if (isTrashWindowOpen()) {
    if (trashState.items.some((e) => e.id === entryId)) setTrashRowBusy(entryId, false);
    else removeTrashRow(entryId, trashState.items.length);
  }
  if (restored) showToast({ title: "Geri yüklendi.", kind: "success", timeout: RESTORED_TOAST_MS });
}

/** "Tümünü Boşalt": after a yes every entry goes for good, and no undo on screen can act any more. */
export async function emptyTrash() {
  const count = trashState.items.length;
  if (count === 0) return;
  const shown = formatCount(count);
  const ok = await globalThis.api.confirm({
    title: "Geri dönüşüm kutusunu boşalt",
    kicker: "GERİ DÖNÜŞÜM KUTUSU",
    tone: "danger",
    icon: "trash",
    message: `${shown} öğe kalıcı olarak silinsin mi?`,
    detail: "Bu işlem geri alınamaz; 30 günlük bekleme süresi atlanır.",
    subject: t(`${shown} öğe · kalıcı silme`),
    confirmLabel: "Kalıcı olarak sil",
    cancelLabel: "Vazgeç",
  });
  if (!ok) return;
  const removed = await clearTrash();
  closeTrashModal();
  dismissAllToasts();
  showToast({
    title: "Geri dönüşüm kutusu boşaltıldı",
    detail: `${formatCount(removed)} öğe kalıcı olarak silindi.`,
    kind: "danger",
    icon: "warning",
  });
}

/** Wired once after sign-in: the sidebar entry and the window's controls. */
export function setupTrash() {
  bindTrashWindow({ close: closeTrashModal, empty: emptyTrash, restore: restoreFromWindow });
  byId("btn-open-trash").addEventListener("click", openTrashModal);
}
