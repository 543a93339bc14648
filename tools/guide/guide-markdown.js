// The guide's Markdown source into its content table. The source is a front matter of `key: value`
// lines between `---` lines, then one `# Title {#id}` heading per topic. Inside a topic: `##`
// subheadings, paragraphs, `-` and `1.` lists, `|` tables, **strong**, *emphasis* and `keys`.
// Pure: text in, record out.

import { escapeHtml } from "../../ui/app/rules/text.js";

export function inline(text) {
  return escapeHtml(text)
    .replace(/`([^`]+)`/g, "<kbd>$1</kbd>")
    .replace(/\*\*([^*]+)\*\*/g, "<strong>$1</strong>")
    .replace(/\*([^*]+)\*/g, "<em>$1</em>");
}

const cells = (line) =>
  line
    .trim()
    .replace(/^\||\|$/g, "")
    .split("|")
    .map((cell) => cell.trim());

const BLOCKS = [
  {
    // A table: a header row, a `| --- |` rule, then the rows.
    test: (line) => line.startsWith("|"),
    take: (lines) => {
      const [head, , ...rows] = lines;
      const row = (line, tag) =>
        `<tr>${cells(line)
          .map((c) => `<${tag}>${inline(c)}</${tag}>`)
          .join("")}</tr>`;
      return `<table><thead>${row(head, "th")}</thead><tbody>${rows.map((r) => row(r, "td")).join("")}</tbody></table>`;
    },
  },
  {
    test: (line) => /^- /.test(line),
    take: (lines) =>
      `<ul>${lines.map((l) => `<li>${inline(l.replace(/^- /, ""))}</li>`).join("")}</ul>`,
  },
  {
    test: (line) => /^\d+\. /.test(line),
    take: (lines) =>
      `<ol>${lines.map((l) => `<li>${inline(l.replace(/^\d+\. /, ""))}</li>`).join("")}</ol>`,
  },
];

/** A topic's body: blocks are separated by blank lines; a block's kind comes from its first line. */
export function topicHtml(text) {
  const out = [];
  for (const block of text.split(/\n\s*\n/)) {
    const lines = block
      .split("\n")
      .map((l) => l.trim())
      .filter(Boolean);
    if (lines.length === 0) continue;
    const heading = /^## (.+)$/.exec(lines[0]);
    if (heading) {
      out.push(`<h3>${inline(heading[1])}</h3>`);
      lines.shift();
      if (lines.length === 0) continue;
    }
    const kind = BLOCKS.find((b) => b.test(lines[0]));
    out.push(kind ? kind.take(lines) : `<p>${inline(lines.join(" "))}</p>`);
  }
  return out.join("\n");
}

/** The content table of one language from its Markdown source. */
export function parseGuide(source) {
  const match = /^---\n([\s\S]*?)\n---\n([\s\S]*)$/.exec(source.replace(/\r\n/g, "\n"));
  if (!match) throw new Error("guide source: front matter between --- lines expected");
  const table = {};
  for (const line of match[1].split("\n")) {
    const field = /^(\w+):\s*(.*)$/.exec(line.trim());
    if (field) table[field[1]] = field[2];
  }
  const sections = [];
  for (const part of match[2].split(/^# /m).slice(1)) {
    const [titleLine, ...body] = part.split("\n");
    const title = /^(.*?)\s*\{#([\w-]+)\}\s*$/.exec(titleLine);
    if (!title) throw new Error(`guide source: topic without an id: ${titleLine}`);
    sections.push({ id: title[2], title: title[1], html: topicHtml(body.join("\n")) });
  }
  return { ...table, sections };
}
