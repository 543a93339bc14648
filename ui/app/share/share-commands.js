// Sending a copy of a note, group or section to another account, and answering received shares:
// the send window, the shares window with its two lists, accept and decline, and the badge.

import { sanitizeHtml } from "../content/sanitize.js";
import { flushEditorSave } from "../editor/editor.js";
import { mapInSlices } from "../rules/slices.js";
import { uid } from "../../shared/uid.js";
import {
  findGroupById,
  findSectionById,
  getActiveItem,
  normalizeSectionsList,
  notesState,
  persistSections,
} from "../state/notes.js";
import { updateEmptyState } from "../views/navigation.js";
import { renderSidebar } from "../views/sidebar.js";
import { makeElement } from "../widgets/dom.js";
import {
  DEFAULT_MAX_NOTES_BYTES,
  isShareAddress,
  isNetworkFailure,
  notesTooLarge,
  shareBodies,
  shareSummary,
  shareToSection,
} from "./share-rules.js";
import {
  closeShareWindow,
  openShareWindow,
  setSendEnabled,
  setShareStatus,
  shareFields,
} from "./share-window.js";
import {
  closeSharesWindow,
  openSharesWindow,
  renderShareCards,
  renderSharesBadge,
  selectTab,
  setSharesStatus,
  showListMessage,
} from "./shares-window.js";

const CLOSE_AFTER_SENT_MS = 900;
const api = () => globalThis.api;
const messageOf = (error) => error?.message || "";

let pendingShare = null; // { type, content }: what the send window sends
let sending = false;
let tab = "incoming";
let listLoads = 0; // the latest list load; an older answer arriving late is dropped
const answering = new Set(); // share ids being accepted or declined

/** Opens the send window for a section, group (by id) or the note open in the editor. */
export function openShareFor(type, id) {
  flushEditorSave();
  const found =
    type === "section"
      ? findSectionById(id)
      : type === "group"
        ? findGroupById(id)
        : getActiveItem();
  if (!found) {
    globalThis.alert("Paylaşılacak içerik bulunamadı.");
    return;
  }
  pendingShare = { type, content: structuredClone(found) };
  openShareWindow(shareSummary(type, found));
}

export function cancelShare() {
  pendingShare = null;
  closeShareWindow();
}

export async function sendShare() {
  if (!pendingShare || sending) return;
  const { address, message } = shareFields();
  if (!isShareAddress(address)) {
    setShareStatus("Geçerli bir e-posta adresi gir.", "error");
    return;
  }
  const share = pendingShare;
  sending = true;
  setSendEnabled(false);
  setShareStatus("Gönderiliyor...");
  try {
    await api().sendShare({
      receiverEmail: address,
      contentType: share.type,
      content: share.content,
      message,
    });
    // Sent once: a second press before the window closes must not send it again.
    if (pendingShare === share) pendingShare = null;
    setShareStatus("Paylaşım gönderildi ✔", "ok");
    setTimeout(() => {
      if (pendingShare === null) closeShareWindow();
    }, CLOSE_AFTER_SENT_MS);
  } catch (error) {
    setShareStatus(`Hata: ${messageOf(error) || "gönderilemedi"}`, "error");
  } finally {
    sending = false;
    setSendEnabled(true);
  }
}

export async function loadShareList() {
  const mine = ++listLoads;
  showListMessage("Yükleniyor…");
  setSharesStatus("");
  try {
    const rows =
      tab === "incoming" ? await api().listIncomingShares() : await api().listSentShares();
    if (mine !== listLoads) return;
    if (!Array.isArray(rows) || rows.length === 0) showListMessage("Henüz paylaşım yok.");
    else renderShareCards(rows, tab);
  } catch (error) {
    if (mine !== listLoads) return;
    showListMessage("Paylaşımlar yüklenemedi.");
    setSharesStatus(`Hata: ${messageOf(error)}`, "error");
  }
}

export function openShares() {
  selectTab(tab);
  openSharesWindow();
  loadShareList();
}

export function chooseSharesTab(next) {
  tab = next === "sent" ? "sent" : "incoming";
  selectTab(tab);
  loadShareList();
}

export { closeSharesWindow as closeShares };

export async function refreshSharesBadge() {
  if (typeof api()?.countPendingShares !== "function") return;
  try {
    renderSharesBadge(await api().countPendingShares());
  } catch {
    // the badge keeps its count until the next refresh
  }
}

/** The received share as a section with fresh ids and clean note bodies, or null. */
async function sectionOfShare(row) {
  const bodies = [...new Set(shareBodies(row))];
  const cleaned = await mapInSlices(bodies, sanitizeHtml);
  const cleanOf = new Map(bodies.map((body, i) => [body, cleaned[i]]));
  return shareToSection(row, {
    makeId: uid,
    clean: (html) => cleanOf.get(html) ?? "",
    now: Date.now(),
  });
}

const byteSize = (value) => new Blob([JSON.stringify(value)]).size;

function wouldBeTooLarge(section) {
  const configured = Number(globalThis.VELORA_CONFIG?.maxNotesBytes);
  const max = configured > 0 ? configured : DEFAULT_MAX_NOTES_BYTES;
  return notesTooLarge(byteSize({ sections: notesState.sections }), byteSize(section), max);
}

function showAdded(name) {
  setSharesStatus("", "ok");
  const status = globalThis.document.getElementById("shares-status");
  status.append(
    makeElement("span", "share-summary", `"${name}"`),
    " ",
    makeElement("span", "", "bölümüne eklendi ✔"),
  );
}

const OFFLINE = "İnternet bağlantısı gerekli. Tekrar dene.";

async function accept(id) {
  // Offline the request would only wait for its timeout before failing.
  if (globalThis.navigator?.onLine === false) {
    setSharesStatus(OFFLINE, "error");
    return;
  }
  let rows;
  try {
    rows = await api().listIncomingShares();
  } catch (error) {
    setSharesStatus(isNetworkFailure(error) ? OFFLINE : `Hata: ${messageOf(error)}`, "error");
    return;
  }
  const row = rows.find((r) => r?.id === id);
  if (!row || row.status !== "pending") return;
  const section = await sectionOfShare(row);
  if (!section) {
    setSharesStatus("İçerik okunamadı.", "error");
    return;
  }
  // Refused before anything changes: the share stays pending and the notes stay as they are.
  if (wouldBeTooLarge(section)) {
    setSharesStatus(
      "Bu paylaşım notlarını sunucunun kabul ettiği boyutun üstüne çıkarır; eklenmedi.",
      "error",
    );
    return;
  }
  // The status first: if it cannot be set, nothing is added, so a retry never adds twice.
  try {
    await api().updateShareStatus(id, "accepted");
  } catch (error) {
    if (messageOf(error) === "share-not-updated") {
      // Answered meanwhile (another device): the list shows how.
      await loadShareList();
      return;
    }
    setSharesStatus(OFFLINE, "error");
    return;
  }
  notesState.sections.push(section);
  normalizeSectionsList();
  await persistSections().catch(() => {});
  renderSidebar();
  updateEmptyState();
  await loadShareList();
  showAdded(section.name);
  refreshSharesBadge();
}

async function decline(id) {
  try {
    await api().updateShareStatus(id, "rejected");
  } catch {
    // the reloaded list shows whether it changed
  }
  await loadShareList();
  setSharesStatus("Reddedildi.", "ok");
  refreshSharesBadge();
}

/** One answer per share at a time: a double click cannot accept twice. */
function answerOnce(run) {
  return async (id) => {
    if (answering.has(id)) return;
    answering.add(id);
    try {
      await run(id);
    } finally {
      answering.delete(id);
    }
  };
}

export const acceptShare = answerOnce(accept);
export const declineShare = answerOnce(decline);
