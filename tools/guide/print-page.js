// The guide typeset for print: a title page with the contents, then every topic from a new page.
// The same content table the guide window shows, so the window and the PDF say the same thing.

import { escapeHtml } from "../../ui/app/rules/text.js";

const STYLE = `
@page { size: A4; margin: 22mm 20mm 20mm; }
* { box-sizing: border-box; }
body { font-family: "Segoe UI", "DejaVu Sans", Arial, sans-serif; font-size: 10.5pt; line-height: 1.55;
  color: #1d1b18; margin: 0; }
.cover { height: 240mm; display: flex; flex-direction: column; justify-content: center; }
.brand { font-size: 13pt; letter-spacing: 0.14em; text-transform: uppercase; color: #ff6126; font-weight: 700; }
h1 { font-size: 30pt; line-height: 1.15; margin: 6mm 0 3mm; }
.subtitle { font-size: 13pt; color: #5b574f; }
.edition { margin-top: 2mm; font-size: 10pt; color: #8a857b; }
.contents { margin-top: 16mm; }
.contents h2 { font-size: 12pt; margin: 0 0 3mm; break-before: auto; border: 0; }
.contents ol { margin: 0; padding-left: 6mm; }
.contents li { margin: 1mm 0; }
.topic { break-before: page; }
.topic > h2 { font-size: 19pt; margin: 0 0 5mm; padding-bottom: 2mm; border-bottom: 1.5pt solid #ff6126; }
h3 { font-size: 12.5pt; margin: 6mm 0 2mm; break-after: avoid; }
p { margin: 0 0 3mm; }
ul, ol { margin: 0 0 3mm; padding-left: 6mm; }
li { margin: 0 0 1.5mm; }
table { border-collapse: collapse; width: 100%; margin: 2mm 0 4mm; break-inside: avoid; }
th, td { border: 0.6pt solid #cfcac0; padding: 1.6mm 2.4mm; text-align: left; vertical-align: top; }
th { background: #f3efe6; }
kbd { font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: 9pt; padding: 0 1mm;
  border: 0.6pt solid #cfcac0; border-radius: 1mm; background: #f7f4ee; white-space: nowrap; }
`;

/** The print document of one language's content table. */
export function printPage(table, lang) {
  const contents = table.sections.map((s) => `<li>${escapeHtml(s.title)}</li>`).join("");
  const topics = table.sections
    .map((s) => `<section class="topic"><h2>${escapeHtml(s.title)}</h2>\n${s.html}</section>`)
    .join("\n");
  return `<!doctype html>
<html lang="${lang}"><head><meta charset="utf-8"><title>Velora · ${escapeHtml(table.title)}</title>
<style>${STYLE}</style></head>
<body>
<section class="cover">
  <div class="brand">Velora</div>
  <h1>${escapeHtml(table.title)}</h1>
  <div class="subtitle">${escapeHtml(table.subtitle)}</div>
  <div class="edition">${escapeHtml(table.edition)} ${escapeHtml(table.version)} · ${escapeHtml(table.updated)}</div>
  <div class="contents"><h2>${escapeHtml(table.contents)}</h2><ol>${contents}</ol></div>
</section>
${topics}
</body></html>`;
}
