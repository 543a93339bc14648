#!/usr/bin/env node
// Times the quick search palette and the statistics window in Chromium with the 10,000-note
// benchmark notebook (about 20 MB): opening each right after the notes arrived (nothing prepared
// yet), once the idle-time preparation has run, and later; and one keystroke's result list for
// queries from common to matching nothing.
// Each figure is one frame of work: script plus style and layout (forced before the clock stops),
// painting not included, on the wall clock (median and least of the runs). Beside it the main
// thread's CPU time (Chromium's task duration in thread ticks) for the same step, which other work
// on a shared machine inflates less; it also holds the frame's painting.
// Needs `make build`. Run: node bench/ui/palette-bench.js [--runs N]
import { availableParallelism, loadavg } from "node:os";
import { launchBrowser } from "../../tests/support/browser.js";
import { startServer } from "../../tests/support/server.js";
import { openSignedIn } from "../../tests/browser/fixture.js";
import { generateNotebook } from "./notebook.js";

const args = process.argv.slice(2);
const runs = Number(args[args.indexOf("--runs") + 1]) || 15;
const PREPARED_AFTER_MS = 15000;

// From many matches (the list fills at once) to none (every note is searched to the end).
const QUERIES = [
  "t",
  "to",
  "top",
  "topl",
  "topla",
  "toplan",
  "toplantı",
  "ışık",
  "bölüm 40",
  "zqx",
];

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const ms = (v) => `${v.toFixed(1)} ms`.padStart(10);
function report(name, samples, goal) {
  const wall = samples.map((s) => s.wall);
  const cpu = samples.map((s) => s.cpu);
  const what = samples.length > 1 ? `median of ${samples.length}` : "once";
  // The least wall time is the one least disturbed by other work on the machine.
  console.log(
    `${name.padEnd(46)} wall ${ms(median(wall))}  least ${ms(Math.min(...wall))}  cpu ${ms(median(cpu))}  (${what}, goal ≤ ${goal} ms)`,
  );
}

const server = await startServer();
const browser = await launchBrowser();
try {
  const { page, context } = await openSignedIn({ browser, server }, "bench@ornek.com");
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable", { timeDomain: "threadTicks" });
  const taskTime = async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    return metrics.find((m) => m.name === "TaskDuration").value * 1000;
  };

  const notebook = generateNotebook();
  console.log(
    `machine: load ${loadavg()[0].toFixed(1)} (1 min) on ${availableParallelism()} cores`,
  );
  console.log(
    `notebook: ${notebook.sections.length} sections, 10000 notes, ${(JSON.stringify(notebook).length / 1e6).toFixed(1)} MB`,
  );

  await page.evaluate(async (value) => {
    const notes = await import("./app/state/notes.js");
    const palette = await import("./app/palette/palette.js");
    const statistics = await import("./app/statistics/stats-window.js");
    const { openFirstSection } = await import("./app/views/navigation.js");
    const frame = (work) => {
      const t0 = performance.now();
      work();
      document.body.getBoundingClientRect();
      return performance.now() - t0;
    };
    const field = () => document.getElementById("palette-input");
    window.__bench = {
      // A new list as a load or a poll puts it in memory: nothing derived from it is kept yet.
      arrive: () => notes.setSections(structuredClone(value.sections)),
      openPalette: () => frame(palette.openPalette),
      closePalette: palette.closePalette,
      openStats: () => frame(statistics.openStats),
      closeStats: statistics.closeStats,
      type: (q) => {
        field().value = q;
        field().dispatchEvent(new Event("input", { bubbles: true }));
      },
      // The drawing that follows typing; the same as after ↓, which runs it at once.
      redraw: () =>
        frame(() =>
          field().dispatchEvent(
            new KeyboardEvent("keydown", { key: "ArrowDown", bubbles: true, cancelable: true }),
          ),
        ),
    };
    window.__bench.arrive();
    notes.normalizeSectionsList();
    openFirstSection();
  }, notebook);

  /** One frame of work in the page: its wall time and the main thread's CPU time. */
  async function measure(name) {
    const before = await taskTime();
    const wall = await page.evaluate((n) => window.__bench[n](), name);
    return { wall, cpu: (await taskTime()) - before };
  }
  const run = (name) => page.evaluate((n) => window.__bench[n](), name);

  await run("arrive");
  const coldPalette = await measure("openPalette");
  await run("closePalette");
  await run("arrive");
  const coldStats = await measure("openStats");
  await run("closeStats");

  await run("arrive");
  await page.waitForTimeout(PREPARED_AFTER_MS);
  const preparedPalette = await measure("openPalette");
  await run("closePalette");
  const preparedStats = await measure("openStats");
  await run("closeStats");

  const later = { palette: [], stats: [] };
  for (let i = 0; i < runs; i += 1) {
    later.palette.push(await measure("openPalette"));
    await run("closePalette");
    later.stats.push(await measure("openStats"));
    await run("closeStats");
  }

  const keys = Object.fromEntries(QUERIES.map((q) => [q, []]));
  await run("openPalette");
  for (let i = 0; i < runs; i += 1) {
    for (const q of QUERIES) {
      await page.evaluate((text) => window.__bench.type(text), q);
      await page.waitForTimeout(120); // past the 90 ms typing pause
      keys[q].push(await measure("redraw"));
    }
  }
  await run("closePalette");

  console.log("");
  report("palette open, list just arrived (unprepared)", [coldPalette], 50);
  report(`palette open, prepared (${PREPARED_AFTER_MS / 1000} s idle)`, [preparedPalette], 50);
  report("palette open, later", later.palette, 50);
  for (const q of QUERIES) report(`  keystroke list, "${q}"`, keys[q], 16);
  report("keystroke list, all queries", Object.values(keys).flat(), 16);
  report("statistics open, list just arrived", [coldStats], 100);
  report("statistics open, prepared", [preparedStats], 100);
  report("statistics open, later", later.stats, 100);
} finally {
  await browser.close();
  await server.stop();
}
