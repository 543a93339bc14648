#!/usr/bin/env node
// Times import and export in Chromium: a 300-page text PDF and a 5 MB Markdown file imported
// through the chooser, the preview and confirmation, and a 1,000-note section exported as one
// Markdown file. For each: the wall time, and the page's main-thread tasks from a trace: the
// longest by the thread's own CPU time (which other work on the machine barely changes) and by
// wall time, and how many took over 100 ms of CPU. Goal: none over 100 ms.
// Needs `make build`. Run: node bench/ui/transfer-bench.js [--pages N] [--markdown-mb N] [--ui DIR]
//   --ui DIR serves another built application tree (an earlier build, for a before/after).
import { availableParallelism, loadavg } from "node:os";
import { launchBrowser } from "../../tests/support/browser.js";
import { startServer } from "../../tests/support/server.js";
import { openSignedIn } from "../../tests/browser/fixture.js";
import { generateNotebook } from "./notebook.js";

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? Number(args[at + 1]) : fallback;
};
const PAGES = option("--pages", 300);
const MARKDOWN_BYTES = option("--markdown-mb", 5) * 1024 * 1024;
const UI = args.includes("--ui") ? args[args.indexOf("--ui") + 1] : undefined;
const WAIT = { timeout: 600000 };

const WORDS =
  "not defter bölüm grup konu özet ders kitap sayfa fikir plan proje toplantı liste görev çalışma".split(
    " ",
  );
const sentence = (i, n) =>
  Array.from({ length: n }, (_, k) => WORDS[(i * 7 + k * 3) % WORDS.length]).join(" ");

function pdfHtml(pages) {
  const page = (p) =>
    `<div class="page"><h2>Sayfa ${p + 1}</h2>${Array.from({ length: 36 }, (_, l) => `<p>${sentence(p + l, 12)}</p>`).join("")}</div>`;
  return `<style>.page{break-after:page;font:11px sans-serif}p{margin:0 0 2px}</style>${Array.from({ length: pages }, (_, p) => page(p)).join("")}`;
}

function markdownText(bytes) {
  const parts = [];
  let size = 0;
  for (let i = 0; size < bytes; i += 1) {
    const block = [
      `## Bölüm ${i}`,
      "",
      `${sentence(i, 20)} **${sentence(i + 1, 3)}** ve *${sentence(i + 2, 2)}* [bağ](https://ornek.com/${i}) \`kod ${i} < ${i + 1}\``,
      `${sentence(i + 3, 18)}`,
      "",
      `- ${sentence(i, 5)}`,
      `- ${sentence(i + 1, 5)}`,
      `  ${sentence(i + 2, 4)}`,
      "",
      `> ${sentence(i + 4, 10)}`,
      "",
      "| Ad | Değer |",
      "|---|---|",
      `| ${sentence(i, 1)} | ${i} |`,
      "",
      "```",
      `const x${i} = a < b && c;`,
      "```",
      "",
    ].join("\n");
    parts.push(block);
    size += Buffer.byteLength(block);
  }
  return parts.join("\n");
}

/** Starts a trace of the page's main thread. */
const watchTasks = (page) =>
  page
    .context()
    .browser()
    .startTracing(page, { categories: ["disabled-by-default-devtools.timeline"] });

/** The traced tasks of the page's main thread: longest by CPU and by wall time (ms). */
async function tracedTasks(page) {
  await page.waitForTimeout(300);
  const trace = JSON.parse((await page.context().browser().stopTracing()).toString("utf8"));
  const events = trace.traceEvents ?? trace;
  const main = new Set(
    events
      .filter((e) => e.ph === "M" && e.name === "thread_name" && e.args?.name === "CrRendererMain")
      .map((e) => `${e.pid}:${e.tid}`),
  );
  // The harness's own commands (handing the chosen file to the page) run as page tasks too.
  const harness = events.filter(
    (e) => e.ph === "X" && e.name === "DevToolsSession::DispatchProtocolCommand",
  );
  const tasks = events.filter(
    (e) =>
      e.ph === "X" &&
      e.name === "RunTask" &&
      main.has(`${e.pid}:${e.tid}`) &&
      !harness.some(
        (h) => h.pid === e.pid && h.tid === e.tid && h.ts >= e.ts && h.ts <= e.ts + e.dur,
      ),
  );
  if (process.env.TRANSFER_BENCH_DEBUG) {
    const over =
      Number(process.env.TRANSFER_BENCH_DEBUG) > 1 ? Number(process.env.TRANSFER_BENCH_DEBUG) : 100;
    for (const t of tasks.filter((e) => (e.tdur ?? e.dur) > over * 1000)) {
      const inside = events
        .filter(
          (e) =>
            e.ph === "X" &&
            e.pid === t.pid &&
            e.tid === t.tid &&
            e !== t &&
            e.ts >= t.ts &&
            e.ts + e.dur <= t.ts + t.dur &&
            e.dur > t.dur / 10,
        )
        .map(
          (e) =>
            `${e.name}:${((e.tdur ?? e.dur) / 1000).toFixed(0)}:${e.args?.data?.url?.split("/").pop() ?? ""}:${e.args?.data?.functionName ?? ""}`,
        );
      console.log("LONG", ((t.tdur ?? t.dur) / 1000).toFixed(0), inside.slice(0, 12).join(" | "));
    }
  }
  const cpu = tasks.map((e) => (e.tdur ?? e.dur) / 1000);
  const wall = tasks.map((e) => e.dur / 1000);
  return {
    cpu: Math.max(0, ...cpu),
    wall: Math.max(0, ...wall),
    over100: cpu.filter((d) => d > 100).length,
  };
}

const report = (name, wall, tasks) =>
  console.log(
    `${name.padEnd(40)} wall ${(wall / 1000).toFixed(2).padStart(7)} s` +
      (tasks
        ? `   longest task: CPU ${tasks.cpu.toFixed(0).padStart(5)} ms, wall ${tasks.wall.toFixed(0).padStart(5)} ms   tasks over 100 ms CPU: ${tasks.over100}`
        : ""),
  );

async function seedSection(page, section) {
  await page.evaluate(async (s) => {
    const { notesState, persistSections } = await import("./app/state/notes.js");
    const { openSection } = await import("./app/views/navigation.js");
    notesState.sections = [s];
    await persistSections();
    openSection(s.id);
  }, section);
}

async function importFile(page, file) {
  await page.click("#btn-section-more");
  const [chooser] = await Promise.all([
    page.waitForEvent("filechooser"),
    page.click("#btn-import-section"),
  ]);
  await watchTasks(page);
  const start = Date.now();
  await chooser.setFiles(file);
  await page.waitForSelector("#import-confirm:not([disabled])", WAIT);
  const ready = Date.now() - start;
  await page.click("#import-confirm");
  await page.waitForSelector("#import-modal", { state: "hidden", ...WAIT });
  return { ready, done: Date.now() - start, tasks: await tracedTasks(page) };
}

const server = await startServer(UI ? { ui: UI } : {});
const browser = await launchBrowser();
try {
  console.log(
    `machine: load ${loadavg()[0].toFixed(1)} (1 min) on ${availableParallelism()} cores`,
  );
  const maker = await browser.newPage();
  await maker.setContent(pdfHtml(PAGES));
  const pdf = await maker.pdf({ format: "A4" });
  await maker.close();
  const markdown = Buffer.from(markdownText(MARKDOWN_BYTES));
  console.log(
    `fixtures: PDF of ${PAGES} pages (${(pdf.length / 1024 / 1024).toFixed(1)} MB), Markdown of ${(markdown.length / 1024 / 1024).toFixed(1)} MB`,
  );

  const { page } = await openSignedIn({ browser, server }, "transfer-bench@ornek.com");
  const empty = {
    id: "s_bench_import",
    name: "İçe aktarılanlar",
    structure: "flat",
    type: "list",
    icon: "📥",
    sortOrder: 0,
    hidden: false,
    items: [],
    createdAt: 1,
    updatedAt: 1,
  };
  await seedSection(page, empty);
  const fromPdf = await importFile(page, {
    name: "rapor.pdf",
    mimeType: "application/pdf",
    buffer: pdf,
  });
  report(`import PDF, ${PAGES} pages: preview ready`, fromPdf.ready);
  report(`import PDF, ${PAGES} pages: note added`, fromPdf.done, fromPdf.tasks);

  await seedSection(page, empty);
  const fromMd = await importFile(page, {
    name: "notlar.md",
    mimeType: "text/markdown",
    buffer: markdown,
  });
  report("import Markdown: preview ready", fromMd.ready);
  report("import Markdown: note added", fromMd.done, fromMd.tasks);

  const [section] = generateNotebook({ notes: 1000, sections: 1, images: 40 }).sections;
  await seedSection(page, section);
  await watchTasks(page);
  const start = Date.now();
  const [download] = await Promise.all([
    page.waitForEvent("download", WAIT),
    (async () => {
      await page.click("#btn-section-more");
      await page.click("#btn-export-section-md");
    })(),
  ]);
  const wall = Date.now() - start;
  const size = (await import("node:fs")).statSync(await download.path()).size;
  report(
    `export 1,000-note section (${(size / 1024 / 1024).toFixed(1)} MB)`,
    wall,
    await tracedTasks(page),
  );
} finally {
  await browser.close();
  await server.stop();
}
