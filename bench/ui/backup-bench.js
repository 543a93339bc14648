#!/usr/bin/env node
// Chromium timings of backup and restore with the large notebook (run on demand, after
// `make build`), as a user makes them from the sidebar:
//   backup:  "Yedek oluştur" until the download starts;
//   open:    the chosen file until the restore window shows (read, parse, preview counts);
//   restore: "Mevcut Verileri Sil ve Yükle" (replace, question answered) until the window closes
//            (rebuild, device write, upload).
// For each: wall time, main-thread time (Chromium's task duration) and the longest main-thread
// task (long-task entries). Goals: backup ≤ 1 s, restore ≤ 2 s wall, no task over 200 ms.
// Usage: node bench/ui/backup-bench.js [--notes N] [--runs N]
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startServer } from "../../tests/support/server.js";
import { launchBrowser } from "../../tests/support/browser.js";
import {
  openApp,
  setDeviceConfig,
  signInWithCode,
  waitForStart,
} from "../../tests/browser/fixture.js";
import { generateNotebook, saveNotebook } from "./notebook.js";

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? Number(args[i + 1]) : fallback;
};
const NOTES = option("--notes", 10000);
const RUNS = option("--runs", 5);
const WAIT = { timeout: 300000 };

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fmt = (xs) =>
  `median ${median(xs).toFixed(0)} ms (min ${Math.min(...xs).toFixed(0)}, max ${Math.max(...xs).toFixed(0)})`;

const notebook = generateNotebook({ notes: NOTES });
// How fast this machine is right now: the same serialisation in node, for scaling the figures.
const t0 = performance.now();
const notebookText = JSON.stringify(notebook);
const serialiseMs = performance.now() - t0;
console.log(`notebook: ${NOTES} notes, ${(notebookText.length / 1e6).toFixed(1)} MB of JSON`);
console.log(
  `machine reference: JSON.stringify of the notebook in node took ${serialiseMs.toFixed(0)} ms`,
);
const folder = mkdtempSync(path.join(tmpdir(), "velora-backup-bench-"));

const server = await startServer();
const browser = await launchBrowser();
try {
  const context = await browser.newContext({ acceptDownloads: true });
  // Polling would read the whole notes value in the middle of a measurement; it is not measured.
  await setDeviceConfig(context, server, undefined, { pollIntervalMs: 24 * 60 * 60 * 1000 });
  const page = await openApp(context, server);
  page.setDefaultTimeout(WAIT.timeout);
  await signInWithCode(page, server, "yedek-bench@example.com");
  const upload = await saveNotebook(page, notebookText);
  if (!upload.synced) throw new Error(`notebook not uploaded: ${JSON.stringify(upload)}`);
  await page.reload();
  await waitForStart(page);

  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const taskSeconds = async () =>
    (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  await page.evaluate(() => {
    window.__longTasks = [];
    new PerformanceObserver((list) => window.__longTasks.push(...list.getEntries())).observe({
      type: "longtask",
    });
  });

  /** Runs `act` (which resolves once the step is over); wall, main-thread and longest task. */
  async function measure(act) {
    const before = await taskSeconds();
    const t0 = await page.evaluate(() => performance.now());
    await act();
    const t1 = await page.evaluate(() => performance.now());
    const main = ((await taskSeconds()) - before) * 1000;
    const longest = await page.evaluate(
      ([from, to]) =>
        Math.max(
          0,
          ...window.__longTasks
            .filter((e) => e.startTime >= from && e.startTime <= to)
            .map((e) => e.duration),
        ),
      [t0, t1],
    );
    return { wall: t1 - t0, main, longest };
  }
  const openMenu = (id) =>
    page.click("#btn-sidebar-more").then(() => page.click(`#${id}`, { noWaitAfter: true }));

  const results = { backup: [], open: [], restore: [] };
  let file = null;
  for (let run = 0; run < RUNS; run += 1) {
    let download;
    results.backup.push(
      await measure(async () => {
        [download] = await Promise.all([
          page.waitForEvent("download", WAIT),
          openMenu("btn-export-backup"),
        ]);
      }),
    );
    file = path.join(folder, `run-${run}.json`);
    await download.saveAs(file);

    const [chooser] = await Promise.all([
      page.waitForEvent("filechooser", WAIT),
      openMenu("btn-import-backup"),
    ]);
    results.open.push(
      await measure(async () => {
        await chooser.setFiles(file);
        await page.waitForSelector("#restore-modal:not([hidden])", WAIT);
      }),
    );
    await page.click('.restore-mode[data-mode="replace"]');
    await page.click("#restore-confirm");
    await page.waitForSelector(".confirm-card .confirm-ok");
    results.restore.push(
      await measure(async () => {
        await page.click(".confirm-card .confirm-ok");
        await page.waitForSelector("#restore-modal", { state: "hidden", ...WAIT });
      }),
    );
    await page.evaluate(() => document.getElementById("toast-container").replaceChildren());
  }

  // Where a restore's time goes, step by step on the same backup.
  const parts = await page.evaluate(
    async (text) => {
      const { prepareImportedSections } = await import("./app/backup/restore-rules.js");
      const { normalizeSections } = await import("./app/rules/notes-rules.js");
      const { notesState, persistSections } = await import("./app/state/notes.js");
      const times = {};
      const time = (name, run) => {
        const t0 = performance.now();
        const out = run();
        times[name] = performance.now() - t0;
        return out;
      };
      const data = time("parse", () => JSON.parse(text));
      const prepared = time("rebuild", () => prepareImportedSections(data.sections));
      time("normalise", () => normalizeSections(prepared));
      notesState.sections = prepared;
      const t0 = performance.now();
      await persistSections();
      times.persist = performance.now() - t0;
      return times;
    },
    readFileSync(file, "utf8"),
  );
  console.log(
    `restore parts: parse ${parts.parse.toFixed(0)} ms, rebuild ${parts.rebuild.toFixed(0)} ms, normalise ${parts.normalise.toFixed(0)} ms, persistSections (wall) ${parts.persist.toFixed(0)} ms`,
  );

  for (const [name, list] of Object.entries(results)) {
    console.log(`${name}:`);
    console.log(`  wall:             ${fmt(list.map((r) => r.wall))}`);
    console.log(`  main thread:      ${fmt(list.map((r) => r.main))}`);
    console.log(`  longest task:     ${fmt(list.map((r) => r.longest))}`);
  }
} finally {
  await browser.close();
  await server.stop();
  rmSync(folder, { recursive: true, force: true });
}
