#!/usr/bin/env node
// Builds the guide into the application tree from its Markdown sources (ui/guide/*.md): the two
// content tables the guide window loads, and the two PDF documents typeset from the same tables
// (Chromium prints them). The PDFs are remade only when a source or this tool changed, so that the
// tree, and the desktop host's bundle made from it, stays the same between builds.
//
//   node tools/guide/build-guide.js OUT_DIR      (OUT_DIR: the built tree, e.g. build/ui)
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "../../tests/support/browser.js";
import { parseGuide } from "./guide-markdown.js";
import { printPage } from "./print-page.js";
import { writeIfChanged } from "../write-if-changed.js";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "..", "..");
const out = process.argv[2] ?? join(root, "build", "ui");

const LANGUAGES = [
  { lang: "tr", source: "guide-content.md", module: "guide-content.js" },
  { lang: "en", source: "guide-content.en.md", module: "guide-content.en.js" },
];

const guideDir = join(out, "guide");
mkdirSync(guideDir, { recursive: true });
const digest = createHash("sha256");
for (const file of ["guide-markdown.js", "print-page.js", "build-guide.js"])
  digest.update(readFileSync(join(here, file)));

const built = LANGUAGES.map(({ lang, source, module }) => {
  const text = readFileSync(join(root, "ui", "guide", source), "utf8");
  digest.update(text);
  const table = parseGuide(text);
  writeIfChanged(
    join(guideDir, module),
    `// Made by tools/guide/build-guide.js from ui/guide/${source}; edit that file instead.\n` +
      `export default ${JSON.stringify(table, null, 2)};\n`,
  );
  return { lang, table, pdf: join(guideDir, table.pdf) };
});

const stamp = `${out}.guide.sha256`;
const want = digest.digest("hex");
const fresh =
  existsSync(stamp) &&
  readFileSync(stamp, "utf8") === want &&
  built.every(({ pdf }) => existsSync(pdf));
if (!fresh) {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    for (const { lang, table, pdf } of built) {
      await page.setContent(printPage(table, lang), { waitUntil: "load" });
      const bytes = await page.pdf({
        format: "A4",
        preferCSSPageSize: true,
        printBackground: true,
        displayHeaderFooter: true,
        headerTemplate: "<span></span>",
        footerTemplate:
          '<div style="width:100%;font-size:8px;color:#8a857b;text-align:center;">' +
          '<span class="pageNumber"></span> / <span class="totalPages"></span></div>',
      });
      writeFileSync(pdf, bytes);
    }
  } finally {
    await browser.close();
  }
  writeFileSync(stamp, want);
  console.log(`build-guide: ${built.map(({ pdf }) => pdf).join(", ")}`);
}
