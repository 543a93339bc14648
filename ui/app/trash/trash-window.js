// The trash window: the entries with their age and a "Geri Yükle" button each, "Tümünü Boşalt"
// and "Kapat". Rows are drawn as markup a part at a time (the trash may hold thousands).

import { formatCount } from "../content/note-text.js";
import { noteIdsOfEntries } from "../history/purge.js";
import { escapeHtml } from "../rules/text.js";
import { drawNotes } from "../views/note-lists.js";
import { formatDateTime } from "../widgets/date-time.js";
import { closeOnBackdrop, showWindow } from "../widgets/dialog-window.js";
import { byId } from "../widgets/dom.js";
import { trashRow } from "./trash-rows.js";

// User names never go through the interface translation.
const name = (text) => `<span data-i18n-skip>${escapeHtml(text)}</span>`;
const plain = (text) => `<span>${escapeHtml(text)}</span>`;

function rowHtml(entry) {
  const r = trashRow(entry, { formatDate: formatDateTime, formatNumber: formatCount });
  const place =
    (r.placeIsName ? name(r.place) : plain(r.place)) + (r.group ? ` › ${name(r.group)}` : "");
  const details = [plain(r.kind), place, plain(r.date)];
  if (r.count !== null) details.push(plain(r.count));
  return (
    `<div class="trash-row" data-id="${escapeHtml(entry.id)}">` +
    `<span class="trash-icon" data-i18n-skip>${escapeHtml(r.icon)}</span>` +
    `<div class="trash-text"><div class="trash-title">${escapeHtml(r.title)}</div>` +
    `<div class="trash-meta">${details.join(" · ")}</div></div>` +
    (noteIdsOfEntries([entry]).length > 0
      ? `<button class="btn btn-secondary trash-history" type="button">Sürüm geçmişi</button>`
      : "") +
    `<button class="btn btn-secondary trash-restore" type="button">Geri Yükle</button></div>`
  );
}

const EMPTY_HTML =
  '<div class="trash-empty-state"><p>Geri dönüşüm kutusu boş.</p>' +
  "<p>Sildiğin notlar 30 gün boyunca burada görünür.</p></div>";

const list = () => byId("trash-list");

export const isTrashWindowOpen = () => byId("trash-modal")?.hidden === false;

export const showTrashWindow = () => showWindow(byId("trash-modal"));

export function hideTrashWindow() {
  byId("trash-modal").hidden = true;
  list().replaceChildren();
}

export function renderTrashLoading() {
  drawNotes(list(), { message: '<div class="trash-empty-state"><p>Yükleniyor…</p></div>' });
}

/** The entries in trash order, or the empty message. */
export function renderTrashList(items) {
  if (items.length === 0) {
    drawNotes(list(), { message: EMPTY_HTML });
    return;
  }
  drawNotes(list(), {
    listClass: "trash-rows",
    count: items.length,
    markupOf: (from, to) => {
      let out = "";
      for (let i = from; i < Math.min(to, items.length); i += 1) out += rowHtml(items[i]);
      return out;
    },
  });
}

const rowOf = (entryId) => list().querySelector(`.trash-row[data-id="${CSS.escape(entryId)}"]`);

/** While an entry is being restored its button cannot be pressed again. */
export function setTrashRowBusy(entryId, busy) {
  const button = rowOf(entryId)?.querySelector(".trash-restore");
  if (button) button.disabled = busy;
}

/** Takes one row away (its entry left the trash), keeping the list's scroll position. */
export function removeTrashRow(entryId, remaining) {
  rowOf(entryId)?.remove();
  if (remaining === 0) renderTrashList([]);
}

/**
 * Wired once: `close()` for "Kapat" and the backdrop, `empty()` for "Tümünü Boşalt",
 * `restore(entryId)` for a row's "Geri Yükle".
 */
export function bindTrashWindow({ close, empty, restore }) {
  const modal = byId("trash-modal");
  byId("trash-close").addEventListener("click", close);
  byId("trash-empty").addEventListener("click", empty);
  closeOnBackdrop(modal, close);
  list().addEventListener("click", (event) => {
    const button = event.target instanceof Element ? event.target.closest(".trash-restore") : null;
    const row = button?.closest(".trash-row");
    if (row && !button.disabled) restore(row.dataset.id);
  });
}
