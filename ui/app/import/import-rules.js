// Pure rules of note import: the title a file gives, whether a file's text is text at all, a PDF's
// text from its pages' text items, and where the new note goes.

export const IMPORTED_TITLE = "İçe Aktarılan";

/** The file name less a final .txt, .md, .markdown, .mdown or .pdf, any case. */
export function titleFromFileName(fileName) {
  return String(fileName ?? "").replace(/\.(txt|md|markdown|mdown|pdf)$/i, "");
}

// A file renamed .txt or .md may hold anything: its decoded beginning tells. Replacement
// characters (bytes that are not UTF-8) and control characters other than tab, line feed, form
// feed and carriage return are rare in text, even in a Turkish text saved in a legacy code page.
const SAMPLE_CHARS = 64 * 1024;
const MOST_NOT_TEXT = 0.3;

/** Whether the decoded `text` reads as text: fewer than 30% of its first 65,536 characters are
 * replacement or control characters. */
export function looksLikeText(text) {
  const sample = String(text ?? "").slice(0, SAMPLE_CHARS);
  if (sample === "") return true;
  let odd = 0;
  for (let i = 0; i < sample.length; i += 1) {
    const c = sample.charCodeAt(i);
    if (c === 0xfffd || (c < 0x20 && c !== 9 && c !== 10 && c !== 12 && c !== 13) || c === 0x7f)
      odd += 1;
  }
  return odd / sample.length < MOST_NOT_TEXT;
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
 * The list a new note goes into: in a grouped section the open group's, or with none open its
 * first group (by `sortOrder`); else the section's own.
 * { items } or { error } with the status shown in the preview window.
 */
export function importTarget(section, openGroup) {
  if (!section) return { error: "Bölüm bulunamadı." };
  if (section.structure === "grouped") {
    const group = openGroup ?? firstGroup(section);
    if (!group) return { error: "Grup bulunamadı." };
    if (!Array.isArray(group.items)) group.items = [];
    return { items: group.items };
  }
  if (!Array.isArray(section.items)) section.items = [];
  return { items: section.items };
}

function firstGroup(section) {
  const groups = Array.isArray(section.groups) ? section.groups : [];
  return groups.reduce(
    (first, g) => (first === null || (g.sortOrder ?? 0) < (first.sortOrder ?? 0) ? g : first),
    null,
  );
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
