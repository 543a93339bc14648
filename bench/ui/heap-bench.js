#!/usr/bin/env node
// The page's JavaScript heap with the 10,000-note notebook open, against the notebook's JSON and
// against an empty page of the same origin that holds nothing but the parsed notebook. Measured
// after a garbage collection, once the start has settled and again after the idle preparation
// of the quick search and the statistics (which derive texts from every note), and once both
// windows have been opened.
// Needs `make build`. Run: node bench/ui/heap-bench.js [--idle-seconds N]
import { availableParallelism, loadavg } from "node:os";
import { launchBrowser } from "../../tests/support/browser.js";
import { startServer } from "../../tests/support/server.js";
import { openServedPage, openSignedIn } from "../../tests/browser/fixture.js";
import { generateNotebook, saveNotebook } from "./notebook.js";

const args = process.argv.slice(2);
const idleSeconds = Number(args[args.indexOf("--idle-seconds") + 1]) || 20;
const GOAL = 2.5;

const mb = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;

/** The used JavaScript heap of a page (or worker) session after a full collection. */
async function usedHeap(cdp) {
  await cdp.send("HeapProfiler.enable");
  await cdp.send("HeapProfiler.collectGarbage");
  await cdp.send("HeapProfiler.collectGarbage");
  return (await cdp.send("Runtime.getHeapUsage")).usedSize;
}

const server = await startServer();
const browser = await launchBrowser();
try {
  console.log(
    `machine: load ${loadavg()[0].toFixed(1)} (1 min) on ${availableParallelism()} cores`,
  );
  const notebookText = JSON.stringify(generateNotebook());
  const json = notebookText.length;
  console.log(`notebook: 10,000 notes, ${(json / 1e6).toFixed(1)} M characters of JSON`);

  // The empty page: the parsed notebook held by one global, nothing else.
  const emptyContext = await browser.newContext();
  const empty = await openServedPage(
    await emptyContext.newPage(),
    server,
    "heap-empty.html",
    "<!doctype html><title>heap</title>",
  );
  await empty.evaluate((text) => {
    window.held = JSON.parse(text);
  }, notebookText);
  const emptyHeap = await usedHeap(await emptyContext.newCDPSession(empty));
  await emptyContext.close();

  // The application: the notebook stored, then a start that reads it from the device copy.
  const { context, page } = await openSignedIn({ browser, server }, "bench-heap@ornek.com");
  await saveNotebook(page, notebookText);
  await page.reload();
  await page.waitForFunction(
    () => performance.getEntriesByName("velora:notes-loaded").length > 0,
    null,
    { timeout: 120000 },
  );
  const cdp = await context.newCDPSession(page);
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const started = await usedHeap(cdp);
  await new Promise((resolve) => setTimeout(resolve, idleSeconds * 1000));
  const prepared = await usedHeap(cdp);
  await page.evaluate(async () => {
    const { openPalette, closePalette } = await import("./app/palette/palette.js");
    openPalette();
    // A query that matches nothing reads every note's search text.
    const field = document.getElementById("palette-input");
    field.value = "qqxqq";
    field.dispatchEvent(new Event("input", { bubbles: true }));
    await new Promise((resolve) => setTimeout(resolve, 500));
    closePalette();
    const { openStats, closeStats } = await import("./app/statistics/stats-window.js");
    openStats();
    await new Promise((resolve) => setTimeout(resolve, 2000));
    closeStats();
  });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const opened = await usedHeap(cdp);

  const row = (name, bytes) =>
    console.log(
      `${name.padEnd(52)} ${mb(bytes).padStart(9)}  ${(bytes / json).toFixed(2)}× the JSON`,
    );
  console.log("");
  row("empty page holding the parsed notebook", emptyHeap);
  row("application, start settled (3 s)", started);
  row(`application, after ${idleSeconds} s idle (texts prepared)`, prepared);
  row("application, quick search and statistics opened", opened);
  console.log(
    `goal: the application's heap ≤ ${GOAL}× the JSON (${mb(GOAL * json)}); beyond the parsed notebook: ${mb(opened - emptyHeap)}`,
  );
} finally {
  await browser.close();
  await server.stop();
}
