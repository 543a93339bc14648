// Markup of the notes and group cards of the section and group views, as strings (every user text
// escaped) because a section may hold thousands of notes; the views attach one delegated handler
// to the container instead of one per row.

import { noteCount, UNTITLED } from "../rules/notes-rules.js";
import { filterNotes, formatCount, notePreview, noteWordCount } from "../content/note-text.js";
import { escapeHtml } from "../rules/text.js";
import { t } from "../widgets/interface-text.js";

// Rows and cards are drawn in the interface language, and their lists are marked for the page
// translator to pass over: a thousand entries would otherwise each be walked as they arrive.
let deleteButton = null;
const deleteButtonHtml = () =>
  (deleteButton ??= `<button class="note-delete" type="button" title="${t("Sil")}" aria-label="${t("Sil")}">×</button>`);

const emptyMessage = (lead, label) =>
  `<div class="empty-message">${escapeHtml(lead)} <strong>"${escapeHtml(label)}"</strong> butonuna tıklayarak başlayın.</div>`;

// Selection mode's marks on rows and cards: `{ isSelected(id) }`, or null while the mode is off.
let noteMarks = null;

export function setNoteMarks(marks) {
  noteMarks = marks;
}

/** The classes and the check mark a row or card carries in selection mode. */
function marksOf(item) {
  if (!noteMarks) return { marks: "", check: "" };
  const on = noteMarks.isSelected(item.id);
  return {
    marks: on ? " selectable selected" : " selectable",
    check: '<span class="item-check" aria-hidden="true"></span>',
  };
}

function rowHtml(item, index) {
  const preview = notePreview(item);
  const { marks, check } = marksOf(item);
  return (
    `<div class="note-row${marks}" role="button" tabindex="0" data-id="${escapeHtml(item.id)}" data-index="${index}">${check}` +
    `<span class="note-row-title">${escapeHtml(item.title || UNTITLED)}</span>` +
    (preview ? `<span class="note-row-preview">${escapeHtml(preview)}</span>` : "") +
    `${deleteButtonHtml()}</div>`
  );
}

function cardHtml(item, index) {
  const { marks, check } = marksOf(item);
  return (
    `<div class="note-card${marks}" role="button" tabindex="0" data-id="${escapeHtml(item.id)}" data-index="${index}">${check}` +
    `<div class="note-card-title">${escapeHtml(item.title || UNTITLED)}</div>` +
    `<div class="note-card-meta">${t(`${formatCount(noteWordCount(item))} kelime`)}</div>` +
    `${deleteButtonHtml()}</div>`
  );
}

/**
 * The notes of a flat section or a group, filtered by the search text, as rows ("list" and any
 * other type) or cards ("grid"): either `{ message }` (no notes, or none found; `emptyLead` opens
 * the first) or `{ listClass, translated, count, markupOf(from, to) }` giving the entries from
 * `from` up to `to` so that a long list can be drawn a part at a time.
 */
export function notesMarkup(items, type, query, emptyLead) {
  if (items.length === 0) return { message: emptyMessage(emptyLead, "+ Yeni Öğe") };
  const shown = filterNotes(items, query);
  if (shown.length === 0)
    return { message: '<div class="empty-message">Aramanızla eşleşen öğe bulunamadı.</div>' };
  const grid = type === "grid";
  const draw = grid ? cardHtml : rowHtml;
  return {
    listClass: grid ? "note-grid" : "note-rows",
    translated: true,
    count: shown.length,
    markupOf: (from, to) => {
      let out = "";
      for (let i = from; i < Math.min(to, shown.length); i += 1) out += draw(shown[i], i);
      return out;
    },
  };
}

/** Group cards in `sortOrder` order (a sorted copy; the stored order stays). */
export function groupCardsHtml(groups) {
  if (groups.length === 0)
    return emptyMessage("Bu bölümde henüz grup yok. Yukarıdaki", "+ Yeni Grup");
  const sorted = [...groups].sort((a, b) => (a.sortOrder ?? 0) - (b.sortOrder ?? 0));
  const cards = sorted.map(
    (g) =>
      `<div class="group-card" role="button" tabindex="0" data-id="${escapeHtml(g.id)}">` +
      `<div class="group-card-title">${escapeHtml(g.name)}</div>` +
      `<div class="group-card-meta">${t(`${formatCount(g.items?.length ?? 0)} öğe`)}</div>` +
      `${deleteButtonHtml()}</div>`,
  );
  return `<div class="note-grid" data-i18n-drawn>${cards.join("")}</div>`;
}

/** The header line under a section's name. */
export function sectionSubtitle(section) {
  if (section.structure === "grouped") {
    return `${formatCount(section.groups?.length ?? 0)} grup · ${formatCount(noteCount(section))} not`;
  }
  return `${formatCount(noteCount(section))} not`;
}
