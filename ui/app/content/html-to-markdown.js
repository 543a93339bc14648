// Note markup as Markdown and as plain text, read from an already parsed element tree (the page's
// parser in the application; any tree with the same few members in tests). Nothing here parses or
// cleans markup: `note-export-text.js` does both before it calls these.

const ELEMENT = 1;
const TEXT = 3;

const tagOf = (node) => String(node.nodeName).toLowerCase();
const childrenOf = (node) => Array.from(node.childNodes ?? []);
const elementChildren = (node) => childrenOf(node).filter((c) => c.nodeType === ELEMENT);

// Elements that stand in running text; a run of them (with text) outside any paragraph is read
// as one paragraph with its marks, rather than one paragraph per piece of text.
const INLINE = new Set([
  "a",
  "b",
  "br",
  "code",
  "em",
  "i",
  "mark",
  "s",
  "span",
  "strike",
  "strong",
  "sub",
  "sup",
  "u",
]);

const WRAPPED = { b: "**", strong: "**", i: "*", em: "*", s: "~~", strike: "~~", mark: "==" };

function inlineOfNode(node) {
  if (node.nodeType === TEXT) return String(node.data ?? "").replace(/\s+/g, " ");
  if (node.nodeType !== ELEMENT) return "";
  const tag = tagOf(node);
  if (tag === "br") return "  \n";
  if (tag === "img") return `![](${node.getAttribute("src") ?? ""})`;
  const inner = inlineText(node);
  if (WRAPPED[tag]) return `${WRAPPED[tag]}${inner.trim()}${WRAPPED[tag]}`;
  if (tag === "code") return `\`${inner}\``;
  if (tag === "a") return `[${inner.trim()}](${node.getAttribute("href") ?? ""})`;
  return inner;
}

function inlineText(node) {
  return childrenOf(node).map(inlineOfNode).join("");
}

function listMarkdown(list, ordered) {
  const lines = [];
  elementChildren(list).forEach((child, position) => {
    if (tagOf(child) !== "li") return;
    lines.push(`${ordered ? `${position + 1}.` : "-"} ${inlineText(child).trim()}`);
  });
  return lines.join("\n");
}

const cellText = (cell) =>
  inlineText(cell)
    .trim()
    .replace(/ {2}\n/g, " ")
    .replace(/\|/g, "\\|")
    .replace(/\n/g, " ");

/** A table as a Markdown table (its first row as the head), which import reads back. */
function tableMarkdown(table) {
  const rows = [];
  const collect = (node) => {
    for (const child of elementChildren(node)) {
      const tag = tagOf(child);
      if (tag === "tr") rows.push(elementChildren(child).filter((c) => /^t[dh]$/.test(tagOf(c))));
      else if (tag === "thead" || tag === "tbody" || tag === "tfoot") collect(child);
    }
  };
  collect(table);
  const width = Math.max(0, ...rows.map((cells) => cells.length));
  if (width === 0) return "";
  const line = (cells) =>
    `| ${Array.from({ length: width }, (_, i) => (cells[i] ? cellText(cells[i]) : "")).join(" | ")} |`;
  const [head, ...body] = rows;
  return [line(head), `|${" --- |".repeat(width)}`, ...body.map(line)].join("\n");
}

const holdsBlocks = (node) =>
  elementChildren(node).some((child) => !INLINE.has(tagOf(child)) && tagOf(child) !== "img");

function blockOfElement(node) {
  const tag = tagOf(node);
  if (/^h[123]$/.test(tag)) return `${"#".repeat(Number(tag[1]))} ${inlineText(node).trim()}`;
  switch (tag) {
    case "blockquote":
      return inlineText(node)
        .trim()
        .split("\n")
        .map((line) => `> ${line}`)
        .join("\n");
    case "pre":
      return `\`\`\`\n${String(node.textContent ?? "").replace(/\n+$/, "")}\n\`\`\``;
    case "ul":
    case "ol":
      return listMarkdown(node, tag === "ol");
    case "hr":
      return "---";
    case "img":
      return `![](${node.getAttribute("src") ?? ""})`;
    case "table":
      return tableMarkdown(node);
    case "p":
    case "div":
      // One holding paragraphs, lists or the like keeps them apart rather than running their
      // texts together.
      return holdsBlocks(node)
        ? blocksOf(node).join("\n\n")
        : inlineText(node).trim() || blocksOf(node).join("\n\n");
    default:
      return blocksOf(node).join("\n\n");
  }
}

function blocksOf(container) {
  const blocks = [];
  let run = [];
  const endRun = () => {
    const text = run.map(inlineOfNode).join("").trim();
    if (text) blocks.push(text);
    run = [];
  };
  for (const child of childrenOf(container)) {
    if (child.nodeType === TEXT || (child.nodeType === ELEMENT && INLINE.has(tagOf(child)))) {
      run.push(child);
      continue;
    }
    endRun();
    if (child.nodeType !== ELEMENT) continue;
    const block = blockOfElement(child);
    if (block) blocks.push(block);
  }
  endRun();
  return blocks;
}

/** Markdown of a parsed note: its blocks separated by one blank line. */
export function markdownOfTree(root) {
  return blocksOf(root)
    .join("\n\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}

const LINE_AFTER = new Set(["p", "div", "h1", "h2", "h3", "li", "blockquote"]);

function writePlain(node, out) {
  if (node.nodeType === TEXT) {
    out.push(String(node.data ?? ""));
    return;
  }
  if (node.nodeType !== ELEMENT) return;
  const tag = tagOf(node);
  if (tag === "br") {
    out.push("\n");
    return;
  }
  if (tag === "img") return;
  for (const child of childrenOf(node)) writePlain(child, out);
  if (LINE_AFTER.has(tag)) out.push("\n");
}

/** Plain text of a parsed note: block ends and `br` become line breaks, images vanish. */
export function plainTextOfTree(root) {
  const out = [];
  for (const child of childrenOf(root)) writePlain(child, out);
  return out
    .join("")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}
