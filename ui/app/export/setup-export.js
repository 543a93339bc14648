// Wires export: the editor's "Dışa aktar" entries, the section and group menus' Markdown entries
// and the sidebar entry's "📄 Markdown Olarak Dışa Aktar".

import { addSectionMenuEntries } from "../commands/section-commands.js";
import { notesState } from "../state/notes.js";
import { byId } from "../widgets/dom.js";
import {
  exportGroupMarkdown,
  exportNoteMarkdown,
  exportNotePdf,
  exportNoteTxt,
  exportSectionMarkdown,
} from "./export-commands.js";

export function setupExport() {
  const entries = {
    "btn-export-pdf": exportNotePdf,
    "btn-export-txt": exportNoteTxt,
    "btn-export-md": exportNoteMarkdown,
    "btn-export-section-md": () => exportSectionMarkdown(notesState.activeSectionId),
    "btn-export-group-md": exportGroupMarkdown,
  };
  for (const [id, action] of Object.entries(entries))
    byId(id)?.addEventListener("click", () => action());
  addSectionMenuEntries((sectionId) => [
    { label: "📄 Markdown Olarak Dışa Aktar", action: () => exportSectionMarkdown(sectionId) },
  ]);
}
