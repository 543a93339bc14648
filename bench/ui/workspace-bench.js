#!/usr/bin/env node
// Times the workspace in Chromium with the 10,000-note benchmark notebook: the sidebar render,
// opening a 1,000-note section as rows and as cards (the first part drawn at once, each further
// part in a frame of its own), the section search per keystroke, and typing in a 50,000-word note.
// Each figure is script plus style and layout of one frame of work (the layout is forced before
// the clock stops); typing is measured from the key event to the end of the next frame.
// Needs `make build`. Run: node bench/ui/workspace-bench.js [--runs N]
import { availableParallelism, loadavg } from "node:os";
import { launchBrowser } from "../../tests/support/browser.js";
import { startServer } from "../../tests/support/server.js";
import { openSignedIn } from "../../tests/browser/fixture.js";
import { generateNotebook } from "./notebook.js";

const args = process.argv.slice(2);
const runs = Number(args[args.indexOf("--runs") + 1]) || 15;
const BIG_NOTE_WORDS = 50000;

/** Ten sections of 1,000 notes: section 0 flat as rows, section 1 flat as cards. */
function notebookWithBigNote() {
  const value = generateNotebook({ sections: 10 });
  const words =
    "not defter bölüm grup konu özet ders kitap sayfa fikir plan proje toplantı liste görev".split(
      " ",
    );
  const paragraphs = [];
  for (let w = 0; w < BIG_NOTE_WORDS; w += 100) {
    paragraphs.push(
      `<p>${Array.from({ length: 100 }, (_, i) => words[(w + i * 7) % words.length]).join(" ")}</p>`,
    );
  }
  value.sections.push({
    id: "s_bench_big",
    name: "Uzun not",
    structure: "flat",
    type: "list",
    icon: "📖",
    color: "#4f9dff",
    sortOrder: value.sections.length,
    hidden: false,
    items: [
      {
        id: "i_bench_big",
        title: "50.000 kelime",
        content: paragraphs.join(""),
        images: [],
        createdAt: 1,
        updatedAt: 1,
      },
    ],
    createdAt: 1,
    updatedAt: 1,
  });
  return value;
}

const stats = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p95: at(0.95), max: sorted[sorted.length - 1], n: sorted.length };
};
const ms = (v) => `${v.toFixed(1)} ms`;
const line = (name, s, goal) =>
  console.log(
    `${name.padEnd(44)} median ${ms(s.median).padStart(9)}  p95 ${ms(s.p95).padStart(9)}  max ${ms(s.max).padStart(9)}  (n=${s.n}, goal ≤ ${goal} ms)`,
  );

const server = await startServer();
const browser = await launchBrowser();
try {
  const { page } = await openSignedIn({ browser, server }, "bench@ornek.com");
  const notebook = notebookWithBigNote();
  const noteTotal = notebook.sections.reduce(
    (n, s) => n + (s.items?.length ?? s.groups.reduce((m, g) => m + g.items.length, 0)),
    0,
  );
  // Other work on the machine shows directly in the figures.
  console.log(
    `machine: load ${loadavg()[0].toFixed(1)} (1 min) on ${availableParallelism()} cores`,
  );
  console.log(
    `notebook: ${notebook.sections.length} sections, ${noteTotal} notes, ${(JSON.stringify(notebook).length / 1e6).toFixed(1)} MB`,
  );

  // The list goes into memory as a load would put it; it is not written (this measures drawing).
  await page.evaluate(async (value) => {
    const notes = await import("./app/state/notes.js");
    notes.setSections(value.sections);
    notes.normalizeSectionsList();
    const { closeAll } = await import("./app/views/navigation.js");
    closeAll();
  }, notebook);

  const results = await page.evaluate(async (n) => {
    const { renderSidebar } = await import("./app/views/sidebar.js");
    const { openSection } = await import("./app/views/navigation.js");
    const frame = (work) => {
      const t0 = performance.now();
      work();
      document.body.getBoundingClientRect();
      return performance.now() - t0;
    };
    const { notesMarkup } = await import("./app/views/note-list.js");
    const { notesState } = await import("./app/state/notes.js");
    const out = {
      sidebar: [],
      listFirst: 0,
      list: [],
      gridFirst: 0,
      grid: [],
      search: [],
      parts: { list: [], grid: [] },
      whole: {},
    };
    for (let i = 0; i < n; i += 1) out.sidebar.push(frame(renderSidebar));
    out.listFirst = frame(() => openSection("s_bench_000"));
    out.gridFirst = frame(() => openSection("s_bench_001"));
    for (let i = 0; i < n; i += 1) {
      out.list.push(frame(() => openSection("s_bench_000")));
      out.grid.push(frame(() => openSection("s_bench_001")));
    }
    // A long list is drawn a part at a time after the first: one part is one frame of work.
    const container = document.getElementById("items-container");
    const nextFrame = () => new Promise((r) => requestAnimationFrame(r));
    for (const [id, kind] of [
      ["s_bench_000", "list"],
      ["s_bench_001", "grid"],
    ]) {
      const t0 = performance.now();
      openSection(id);
      const list = container.firstElementChild;
      while (list.childElementCount < 1000) await nextFrame();
      out.whole[kind] = performance.now() - t0;
      const section = notesState.sections.find((x) => x.id === id);
      const markup = notesMarkup(section.items, section.type, "", "");
      for (let i = 0; i < n; i += 1) {
        out.parts[kind].push(
          frame(() => list.insertAdjacentHTML("beforeend", markup.markupOf(48, 198))),
        );
        for (let k = 0; k < 150; k += 1) list.lastElementChild.remove();
      }
    }
    openSection("s_bench_000");
    const field = document.getElementById("search-items");
    for (let i = 0; i < Math.max(1, Math.ceil(n / 8)); i += 1) {
      for (const query of [
        "t",
        "to",
        "top",
        "topl",
        "topla",
        "toplan",
        "toplant",
        "toplantı",
        "",
      ]) {
        out.search.push(
          frame(() => {
            field.value = query;
            field.dispatchEvent(new Event("input", { bubbles: true }));
          }),
        );
      }
    }
    return out;
  }, runs);

  // Typing: the caret in the middle of the 50,000-word note, one key every 40 ms.
  await page.evaluate(async () => {
    const { openSection } = await import("./app/views/navigation.js");
    const { openItemEditor } = await import("./app/editor/editor.js");
    openSection("s_bench_big");
    openItemEditor("i_bench_big");
    const content = document.getElementById("editor-content");
    const middle = content.children[Math.floor(content.children.length / 2)];
    const range = document.createRange();
    range.setStart(middle.firstChild, 10);
    range.collapse(true);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    middle.scrollIntoView();
    window.__typing = [];
    content.addEventListener("keydown", (event) => {
      const started = event.timeStamp;
      requestAnimationFrame(() => {
        // The frame's own rendering ends before a task posted from its animation callback runs.
        const channel = new MessageChannel();
        channel.port1.onmessage = () => window.__typing.push(performance.now() - started);
        channel.port2.postMessage(null);
      });
    });
  });
  await page.waitForTimeout(500);
  await page.keyboard.type("yeni kelimeler yazılıyor ".repeat(4), { delay: 40 });
  const typing = await page.evaluate(() => window.__typing);
  // The editor's word count runs 180 ms after the last key; it is timed on its own.
  const counts = await page.evaluate(async () => {
    const { updateEditorStats } = await import("./app/editor/editor.js");
    const t0 = performance.now();
    updateEditorStats();
    return performance.now() - t0;
  });

  console.log("");
  line(`sidebar render (${notebook.sections.length} entries)`, stats(results.sidebar), 16);
  console.log(
    `${"open 1,000-note section, rows, first render".padEnd(44)} ${ms(results.listFirst)} (goal ≤ 100 ms)`,
  );
  line("open 1,000-note section, rows, again", stats(results.list), 16);
  line("  each further part of the rows (150)", stats(results.parts.list), 16);
  console.log(`${"  all 1,000 rows drawn after (wall time)".padEnd(44)} ${ms(results.whole.list)}`);
  console.log(
    `${"open 1,000-note section, cards, first render".padEnd(44)} ${ms(results.gridFirst)} (goal ≤ 100 ms)`,
  );
  line("open 1,000-note section, cards, again", stats(results.grid), 16);
  line("  each further part of the cards (150)", stats(results.parts.grid), 16);
  console.log(
    `${"  all 1,000 cards drawn after (wall time)".padEnd(44)} ${ms(results.whole.grid)}`,
  );
  line("section search, per keystroke (1,000 notes)", stats(results.search), 16);
  line("typing in a 50,000-word note, key → frame", stats(typing), 16);
  console.log(`${"word count refresh of that note (once/pause)".padEnd(44)} ${ms(counts)}`);
} finally {
  await browser.close();
  await server.stop();
}
