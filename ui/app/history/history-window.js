// The history window `history-modal`: the versions of one note, newest first, in `history-list`
// (one row per version carrying `data-version-id`), the chosen version beside the current text
// in `history-preview`, and "Bu sürümü geri yükle" (`history-restore`). Opened for a deleted
// section or group, a choice of its notes (`history-note`) stands above them.

import { formatCount } from "../content/note-text.js";
import { escapeHtml } from "../rules/text.js";
import { formatDateTime } from "../widgets/date-time.js";
import { closeOnBackdrop, showWindow } from "../widgets/dialog-window.js";
import { byId, makeElement } from "../widgets/dom.js";
import { columnHtml, versionRow } from "./history-rules.js";

const list = () => byId("history-list");
const preview = () => byId("history-preview");

export const isHistoryWindowOpen = () => byId("history-modal")?.hidden === false;

export const showHistoryWindow = () => showWindow(byId("history-modal"));

export function hideHistoryWindow() {
  byId("history-modal").hidden = true;
  renderNoteChoice([], null);
  list().replaceChildren();
  preview().replaceChildren();
}

const message = (text) => `<div class="history-empty"><p>${escapeHtml(text)}</p></div>`;

export function renderHistoryLoading() {
  list().innerHTML = message("Yükleniyor…");
  preview().replaceChildren();
  setRestoreEnabled(false);
}

function rowHtml(version) {
  const r = versionRow(version, { formatDate: formatDateTime, formatNumber: formatCount });
  return (
    `<button class="history-row" type="button" role="option" aria-selected="false" ` +
    `data-version-id="${escapeHtml(version.id)}">` +
    `<span class="history-date">${escapeHtml(r.date)}</span>` +
    `<span class="history-meta"><span>${escapeHtml(r.words)}</span> · ` +
    `<span class="history-summary">${escapeHtml(r.summary)}</span></span></button>`
  );
}

/** The versions, newest first, or the note's empty message. */
export function renderHistoryList(versions) {
  list().innerHTML = versions.length
    ? versions.map(rowHtml).join("")
    : message("Bu notun henüz kayıtlı bir sürümü yok.");
  preview().replaceChildren();
  setRestoreEnabled(false);
}

export function markChosenVersion(versionId) {
  for (const row of list().querySelectorAll(".history-row"))
    row.setAttribute("aria-selected", String(row.dataset.versionId === versionId));
}

/** The chosen version (`columns.version`) beside the current text (`columns.current`). */
export function renderHistoryPreview(columns) {
  preview().innerHTML =
    `<section class="history-column"><h3>Bu sürüm</h3>` +
    `<div class="history-text" data-i18n-skip>${columnHtml(columns.version)}</div></section>` +
    `<section class="history-column"><h3>Şimdiki metin</h3>` +
    `<div class="history-text" data-i18n-skip>${columnHtml(columns.current)}</div></section>`;
}

/** The choice of a deleted section's or group's notes ({ id, title }), none for one note. */
export function renderNoteChoice(notes, chosenId) {
  let choice = byId("history-note-choice");
  if (notes.length === 0) {
    choice?.remove();
    return;
  }
  if (!choice) {
    choice = makeElement("label", "history-note-choice");
    choice.id = "history-note-choice";
    choice.innerHTML =
      '<span>Not</span><select id="history-note" class="text-field" data-i18n-skip></select>';
    byId("history-modal").querySelector(".history-body").before(choice);
  }
  choice.querySelector("select").innerHTML = notes
    .map(
      (n) =>
        `<option value="${escapeHtml(n.id)}"${n.id === chosenId ? " selected" : ""}>` +
        `${escapeHtml(n.title)}</option>`,
    )
    .join("");
}

export function setRestoreEnabled(enabled) {
  byId("history-restore").disabled = !enabled;
}

/**
 * Wired once: `close()`, `choose(versionId)` for a row, `restore()` for the button,
 * `chooseNote(noteId)` for the choice of notes.
 */
export function bindHistoryWindow({ close, choose, restore, chooseNote }) {
  byId("history-modal").addEventListener("change", (event) => {
    if (event.target instanceof Element && event.target.id === "history-note")
      chooseNote(event.target.value);
  });
  byId("history-close").addEventListener("click", close);
  byId("history-restore").addEventListener("click", restore);
  closeOnBackdrop(byId("history-modal"), close);
  list().addEventListener("click", (event) => {
    const row = event.target instanceof Element ? event.target.closest(".history-row") : null;
    if (row) choose(row.dataset.versionId);
  });
}
