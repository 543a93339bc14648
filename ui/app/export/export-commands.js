// Saving the open note as TXT, Markdown or PDF, and a section or group as one Markdown file.
// Notes are converted a slice at a time, so a section of a thousand notes never holds the window.

import { htmlToMarkdown, htmlToPlainText } from "../content/note-export-text.js";
import { sanitizeHtml } from "../content/sanitize.js";
import { flushEditorSave } from "../editor/editor.js";
import { giveWay, mapInSlices } from "../rules/slices.js";
import {
  findSectionById,
  getActiveGroup,
  getActiveItem,
  getActiveSection,
} from "../state/notes.js";
import {
  groupFileName,
  groupMarkdownFile,
  noteFileName,
  noteMarkdownFile,
  notesOf,
  sectionFileName,
  sectionMarkdownFile,
} from "./export-rules.js";

/** A failure is shown; a cancel and a success say nothing more. */
function report(result) {
  if (result?.error) globalThis.alert(`Dışa aktarılamadı: ${result.error}`);
  return result;
}

function openNote() {
  flushEditorSave();
  return getActiveItem();
}

export async function exportNoteTxt() {
  const note = openNote();
  if (!note) return undefined;
  const text = htmlToPlainText(sanitizeHtml(note.content));
  return report(await globalThis.api.exportTxt(note.title, text, "txt"));
}

export async function exportNoteMarkdown() {
  const note = openNote();
  if (!note) return undefined;
  const text = noteMarkdownFile(note, htmlToMarkdown(note.content));
  return report(await globalThis.api.exportTxt(noteFileName(note), text, "md"));
}

export async function exportNotePdf() {
  const note = openNote();
  if (!note) return undefined;
  return report(await globalThis.api.exportPdf(note.title, sanitizeHtml(note.content)));
}

/** Each note's Markdown, keyed by the note record, worked out in slices. */
async function markdownOfNotes(record) {
  const notes = notesOf(record);
  const texts = await mapInSlices(notes, (note) => htmlToMarkdown(note?.content));
  const byNote = new Map(notes.map((note, i) => [note, texts[i]]));
  return (note) => byNote.get(note) ?? "";
}

/**
 * Hands a file of many notes over to be saved in a task of its own: putting it together and
 * encoding it for the download each take tens of milliseconds with a thousand notes.
 */
async function saveMarkdownFile(name, text) {
  await giveWay();
  return report(await globalThis.api.exportTxt(name, text, "md"));
}

export async function exportSectionMarkdown(sectionId) {
  flushEditorSave();
  const section = findSectionById(sectionId);
  if (!section) return undefined;
  const text = sectionMarkdownFile(section, await markdownOfNotes(section));
  return saveMarkdownFile(sectionFileName(section), text);
}

export async function exportGroupMarkdown() {
  flushEditorSave();
  const section = getActiveSection();
  const group = getActiveGroup();
  if (!section || !group) return undefined;
  const text = groupMarkdownFile(section, group, await markdownOfNotes(group));
  return saveMarkdownFile(groupFileName(section, group), text);
}
