// Pure rules of note import: the title a file gives, a PDF's text from its pages' text items, and
// where the new note goes.

export const IMPORTED_TITLE = "İçe Aktarılan";

/** The file name less a final .txt, .md, .markdown, .mdown or .pdf, any case. */
export function titleFromFileName(fileName) {
  return String(fileName ?? "").replace(/\.(txt|md|markdown|mdown|pdf)$/i, "");
}

/**
 * A page's text from its text items (`str`, `hasEOL`): items run on one line until one ends it;
 * each line is trimmed, empty lines stay.
 */
export function pageText(items) {
  const lines = [];
  let line = "";
  for (const item of items) {
    if (typeof item?.str !== "string") continue;
    line += item.str;
    if (item.hasEOL) {
      lines.push(line.trim());
      line = "";
    }
  }
  if (line.trim() !== "") lines.push(line.trim());
  return lines.join("\n");
}

/** The document's text: its pages' texts with one blank line between pages. */
export const documentText = (pageTexts) => pageTexts.join("\n\n");

/**
 * The list a new note goes into: the open group's in a grouped section, else the section's own.
 * { items } or { error } with the status shown in the preview window.
 */
export function importTarget(section, group) {
  if (!section) return { error: "Bölüm bulunamadı." };
  if (section.structure === "grouped") {
    if (!group) return { error: "Grup bulunamadı." };
    if (!Array.isArray(group.items)) group.items = [];
    return { items: group.items };
  }
  if (!Array.isArray(section.items)) section.items = [];
  return { items: section.items };
}

export function importedNote({ id, title, content, now }) {
  const name = String(title ?? "").trim();
  return {
    id,
    title: name === "" ? IMPORTED_TITLE : name,
    content,
    images: [],
    createdAt: now,
    updatedAt: now,
  };
}
