// Imported text into note markup: Markdown keeps its structure, plain text keeps its paragraphs
// and line breaks. Every piece of source text is escaped, so markup written in the source shows
// as text. Both conversions also give their output as a list of top-level blocks, so that a large
// file can be cleaned and shown a part at a time.

import { escapeHtml } from "../rules/text.js";

const NUL = "\u0000";
const FENCE = /```[^\n]*\n([\s\S]*?)```/g;
// Placeholders hold U+0000, which the source can no longer contain once it is read.
const CODE_LINE = new RegExp(`^${NUL}CODE(\\d+)${NUL}$`);
const HEADING = /^(#{1,6})\s+(.*)$/;
const HEADING_CLOSE = /\s+#+\s*$/;
const RULE = /^\s*(?:-{3,}|\*{3,}|_{3,})\s*$/;
const QUOTE = /^\s*>/;
const QUOTE_MARK = /^\s*>\s?/;
const BULLET = /^\s*[-*+]\s+/;
const NUMBER = /^\s*\d+[.)]\s+/;
const BLANK = /^\s*$/;
const SEPARATOR = /^[\s:|-]+$/;
const CONTINUATION = /^\s{2,}\S/;
const NOT_CONTINUATION = /^\s*(?:[-*+]\s|\d+[.)]\s|#{1,6}\s|>|```)/;

const WEB_ADDRESS = /^https?:\/\//i;
const IMAGE = /!\[([^\]]*)\]\(([^)\s]+)\)/g;
const LINK = /\[([^\]]+)\]\(([^)\s]+)\)/g;
const SET_ASIDE = new RegExp(`${NUL}(\\d+)${NUL}`, "g");

const isWebAddress = (address) => WEB_ADDRESS.test(address);

/**
 * One line of Markdown source as note markup. Code spans and the tags made for images and links
 * are set aside while emphasis is read, so that `_` or `*` inside an address stays as written.
 */
export function inlineMarkdown(source) {
  const aside = [];
  const setAside = (html) => `${NUL}${aside.push(html) - 1}${NUL}`;
  let text = escapeHtml(source);
  text = text.replace(/`([^`]+)`/g, (_, code) => setAside(`<code>${code}</code>`));
  text = text.replace(IMAGE, (_, alt, address) =>
    isWebAddress(address) || /^data:image\//i.test(address)
      ? setAside(`<img src="${address}" alt="${alt}">`)
      : alt,
  );
  text = text.replace(LINK, (_, label, address) =>
    isWebAddress(address) || /^mailto:/i.test(address)
      ? `${setAside(`<a href="${address}" target="_blank" rel="noopener noreferrer">`)}${label}</a>`
      : label,
  );
  text = text
    .replace(/\*\*([^*]+)\*\*/g, "<strong>$1</strong>")
    .replace(/__([^_]+)__/g, "<strong>$1</strong>")
    .replace(/(^|[^*])\*([^*\n]+)\*/g, "$1<em>$2</em>")
    .replace(/(^|[^_])_([^_\n]+)_/g, "$1<em>$2</em>")
    .replace(/~~([^~]+)~~/g, "<s>$1</s>")
    .replace(/==([^=]+)==/g, "<mark>$1</mark>");
  // Set-aside pieces never hold a marker of their own, so one pass puts each back.
  return text.replace(SET_ASIDE, (_, index) => aside[Number(index)]);
}

const isTableStart = (lines, i) =>
  lines[i].includes("|") &&
  i + 1 < lines.length &&
  lines[i + 1].includes("|") &&
  lines[i + 1].includes("-") &&
  SEPARATOR.test(lines[i + 1]);

function tableCells(line) {
  return line
    .replace(/^\s*\|/, "")
    .replace(/\|\s*$/, "")
    .split("|")
    .map((cell) => cell.trim());
}

function readTable(lines, start) {
  const head = tableCells(lines[start]);
  let i = start + 2;
  const rows = [];
  while (i < lines.length && lines[i].includes("|") && !BLANK.test(lines[i])) {
    const cells = tableCells(lines[i]);
    rows.push(head.map((_, c) => `<td>${inlineMarkdown(cells[c] ?? "")}</td>`).join(""));
    i += 1;
  }
  const th = head.map((cell) => `<th>${inlineMarkdown(cell)}</th>`).join("");
  const body = rows.map((row) => `<tr>${row}</tr>`).join("");
  return { html: `<table><thead><tr>${th}</tr></thead><tbody>${body}</tbody></table>`, next: i };
}

function readList(lines, start) {
  const marker = BULLET.test(lines[start]) ? BULLET : NUMBER;
  const items = [];
  let i = start;
  while (i < lines.length) {
    const line = lines[i];
    if (marker.test(line)) items.push(line.replace(marker, ""));
    else if (CONTINUATION.test(line) && !NOT_CONTINUATION.test(line))
      items[items.length - 1] += ` ${line.trim()}`;
    else break;
    i += 1;
  }
  const tag = marker === BULLET ? "ul" : "ol";
  const html = items.map((item) => `<li>${inlineMarkdown(item)}</li>`).join("");
  return { html: `<${tag}>${html}</${tag}>`, next: i };
}

function endsParagraph(lines, i) {
  const line = lines[i];
  return (
    BLANK.test(line) ||
    /^#{1,6}\s/.test(line) ||
    line.startsWith(">") ||
    BULLET.test(line) ||
    NUMBER.test(line) ||
    CODE_LINE.test(line.trim()) ||
    RULE.test(line) ||
    isTableStart(lines, i)
  );
}

/** The top-level blocks of the note markup for a Markdown text. */
export function markdownBlocks(markdown) {
  const codes = [];
  const source = String(markdown ?? "")
    .replace(/\r\n?/g, "\n")
    .replaceAll(NUL, "")
    .replace(FENCE, (_, code) => {
      codes.push(`<pre><code>${escapeHtml(code.replace(/\n$/, ""))}</code></pre>`);
      return `\n${NUL}CODE${codes.length - 1}${NUL}\n`;
    });
  const lines = source.split("\n");
  const blocks = [];
  let i = 0;
  while (i < lines.length) {
    const line = lines[i];
    const code = CODE_LINE.exec(line.trim());
    const heading = HEADING.exec(line);
    if (BLANK.test(line)) {
      i += 1;
    } else if (code) {
      blocks.push(codes[Number(code[1])]);
      i += 1;
    } else if (heading) {
      const level = Math.min(heading[1].length, 3);
      const text = heading[2].replace(HEADING_CLOSE, "");
      blocks.push(`<h${level}>${inlineMarkdown(text)}</h${level}>`);
      i += 1;
    } else if (RULE.test(line)) {
      blocks.push("<hr>");
      i += 1;
    } else if (QUOTE.test(line)) {
      const quoted = [];
      while (i < lines.length && QUOTE.test(lines[i])) {
        quoted.push(inlineMarkdown(lines[i].replace(QUOTE_MARK, "")));
        i += 1;
      }
      blocks.push(`<blockquote>${quoted.join("<br>")}</blockquote>`);
    } else if (BULLET.test(line) || NUMBER.test(line)) {
      const list = readList(lines, i);
      blocks.push(list.html);
      i = list.next;
    } else if (isTableStart(lines, i)) {
      const table = readTable(lines, i);
      blocks.push(table.html);
      i = table.next;
    } else {
      const paragraph = [inlineMarkdown(line)];
      i += 1;
      while (i < lines.length && !endsParagraph(lines, i)) {
        paragraph.push(inlineMarkdown(lines[i]));
        i += 1;
      }
      blocks.push(`<p>${paragraph.join("<br>")}</p>`);
    }
  }
  return blocks;
}

export function markdownToHtml(markdown) {
  return markdownBlocks(markdown).join("\n");
}

/** Paragraphs at every run of blank lines, `<br>` at single line breaks. */
export function textBlocks(text) {
  return String(text ?? "")
    .replace(/\r\n?/g, "\n")
    .split(/\n{2,}/)
    .map((paragraph) => paragraph.split("\n").map(escapeHtml).join("<br>"))
    .filter((html) => html !== "")
    .map((html) => `<p>${html}</p>`);
}

export function textToHtml(text) {
  return textBlocks(text).join("");
}
