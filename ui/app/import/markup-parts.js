// An imported text as note markup in parts of about `PART_CHARS` characters. Each part holds whole
// blocks, so it can be cleaned and shown on its own, and a few hundred parts cross from the
// converting worker to the page far faster than tens of thousands of blocks.
import { markdownBlocks, textBlocks } from "../content/markdown-to-html.js";

export const PART_CHARS = 32 * 1024;

/** What joins the parts (and the blocks inside one) into the note's content. */
export const partSeparator = (kind) => (kind === "md" ? "\n" : "");

/** Neighbouring blocks gathered into parts of about `PART_CHARS` characters. */
export function gatherParts(blocks, separator) {
  const parts = [];
  let part = [];
  let size = 0;
  for (const block of blocks) {
    part.push(block);
    size += block.length;
    if (size >= PART_CHARS) {
      parts.push(part.join(separator));
      part = [];
      size = 0;
    }
  }
  if (part.length > 0) parts.push(part.join(separator));
  return parts;
}

/** The markup parts of `text` of kind `md`, `text` or `pdf` (not yet cleaned). */
export function markupParts(kind, text) {
  const blocks = kind === "md" ? markdownBlocks(text) : textBlocks(text);
  return gatherParts(blocks, partSeparator(kind));
}
