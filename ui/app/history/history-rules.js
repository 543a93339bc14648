// Pure rules of the history window: the notes of a trash entry, what a row says about a version,
// and the preview of a version beside the current text with the words that differ marked. No
// page, no storage.

import { noteListsOf } from "../rules/notes-rules.js";
import { escapeHtml } from "../rules/text.js";
import { LINE_BREAK, diffTokens, tokensOf } from "../../shared/word-diff.js";

const listOf = (v) => (Array.isArray(v) ? v : []);
const isNote = (n) => typeof n?.id === "string";

/** The notes a trash entry holds, in their order: itself, a group's notes, a section's notes. */
export function notesOfEntry(entry) {
  const p = entry?.payload;
  if (entry?.type === "section")
    return noteListsOf(p).flatMap((items) => listOf(items).filter(isNote));
  if (entry?.type === "group") return listOf(p?.items).filter(isNote);
  return isNote(p) ? [p] : [];
}

/** "+12 / −3 kelime": the words a version added to the one before it and the words it removed. */
export const summaryText = ({ added = 0, removed = 0 }, formatNumber = String) =>
  `+${formatNumber(added)} / −${formatNumber(removed)} kelime`;

/** `{ date, words, summary }` of a version's row; the formats come from the caller. */
export function versionRow(version, { formatDate, formatNumber }) {
  return {
    date: formatDate(Number(version.at) || 0),
    words: `${formatNumber(version.words ?? 0)} kelime`,
    summary: summaryText(version, formatNumber),
  };
}

/**
 * The two columns of the preview, as [kind, token] lists: the version with the words the current
 * text no longer has ("removed"), and the current text with the words the version did not have
 * ("added"). Both from plain texts whose line breaks part their paragraphs.
 */
export function previewColumns(versionText, currentText) {
  const parts = diffTokens(tokensOf(versionText), tokensOf(currentText));
  return {
    version: parts.filter(([kind]) => kind !== "added"),
    current: parts.filter(([kind]) => kind !== "removed"),
  };
}

const MARK_CLASS = { added: "history-added", removed: "history-removed" };

/** A column's markup: paragraphs, with each run of marked words in one element. */
export function columnHtml(parts) {
  let out = "<p>";
  let open = null;
  const close = () => {
    if (open) out += open === "added" ? "</ins>" : "</del>";
    open = null;
  };
  let first = true;
  for (const [kind, token] of parts) {
    if (token === LINE_BREAK) {
      close();
      out += "</p><p>";
      first = true;
      continue;
    }
    const marked = kind === "same" ? null : kind;
    if (marked !== open) {
      close();
      if (!first) out += " ";
      if (marked) out += marked === "added" ? "<ins" : "<del";
      if (marked) out += ` class="${MARK_CLASS[marked]}">`;
      open = marked;
    } else if (!first) out += " ";
    out += escapeHtml(token);
    first = false;
  }
  close();
  return `${out}</p>`;
}
