// Pure rules of note export: the Markdown file of a note, a section and a group, and the names
// they are saved under. The conversion of a note's markup comes in as `markdownOf(note)`.

import { UNTITLED } from "../rules/notes-rules.js";

const listOf = (v) => (Array.isArray(v) ? v : []);
const titleOf = (note) => note?.title || UNTITLED;

export function noteMarkdownFile(note, markdown) {
  return `# ${titleOf(note)}\n\n${markdown}`;
}

export const noteFileName = (note) => note?.title || "belge";

function sectionHeading(section) {
  const icon = section?.icon;
  return `# ${icon ? `${icon} ` : ""}${section?.name ?? ""}`;
}

function noteLines(lines, note, markdown, level) {
  lines.push(`${level} ${titleOf(note)}`, "");
  if (markdown) lines.push(markdown);
  lines.push("");
}

function groupLines(lines, group, markdownOf) {
  lines.push(`## ${group?.name || "Grup"}`, "");
  for (const note of listOf(group?.items)) noteLines(lines, note, markdownOf(note), "###");
}

export function sectionMarkdownFile(section, markdownOf) {
  const lines = [sectionHeading(section), ""];
  if (section?.structure === "grouped") {
    for (const group of listOf(section.groups)) groupLines(lines, group, markdownOf);
  } else {
    for (const note of listOf(section?.items)) noteLines(lines, note, markdownOf(note), "##");
  }
  return lines.join("\n");
}

export function groupMarkdownFile(section, group, markdownOf) {
  const lines = [sectionHeading(section), ""];
  groupLines(lines, group, markdownOf);
  return lines.join("\n");
}

export const sectionFileName = (section) => section?.name || "bolum";
export const groupFileName = (section, group) =>
  `${sectionFileName(section)} - ${group?.name || "grup"}`;

/** Every note of a section or group, in file order. */
export function notesOf(record) {
  if (Array.isArray(record?.groups) && record.structure === "grouped")
    return record.groups.flatMap((group) => listOf(group?.items));
  return listOf(record?.items);
}
