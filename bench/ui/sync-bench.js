#!/usr/bin/env node
// Chromium timings of the notes' storage and sync with the 10,000-note notebook (run on demand,
// after `make build`):
//   start:  page start → the first section's rows on screen, on the first start after sign-in
//           (the page reloads from the sign-in card; device store empty, notes from the
//           backend) and on a later start (device copy);
//   typing: the longest main-thread task while typing in a note and autosaving (online);
//   poll:   main-thread work and bytes downloaded by one poll while the row is unchanged;
//   merge:  device B edits a note offline while device A edits another; B comes online and
//           syncs: wall time, B's main-thread time, and whether both edits survive.
// Usage: node bench/ui/sync-bench.js [--notes N] [--runs N] [--ui DIR]
//   --ui DIR serves another built application tree (an earlier build, for a before/after).
import { availableParallelism, loadavg } from "node:os";
import { launchBrowser } from "../../tests/support/browser.js";
import { startServer } from "../../tests/support/server.js";
import { openApp, setDeviceConfig, signInWithCode } from "../../tests/browser/fixture.js";
import { generateNotebook, saveNotebook } from "./notebook.js";

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? Number(args[i + 1]) : fallback;
};
const NOTES = option("--notes", 10000);
const RUNS = option("--runs", 5);
const SETTLE_MS = 3000;
// How long a new device shows the sign-in card before the session arrives: a person typing the
// code takes longer.
const SIGN_IN_MS = 2000;
const TOKEN_KEY = "velora_auth_active_token";
// Stores the session as signing in does, run in the page with [TOKEN_KEY, session].
const STORE_SESSION = ([key, token]) => {
  if (!localStorage.getItem(key)) localStorage.setItem(key, token);
};
// Quiet time after a new device stored the notebook, before its later starts are timed.
const STORED_SETTLE_MS = 10000;
const UI = args.includes("--ui") ? args[args.indexOf("--ui") + 1] : undefined;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fmt = (xs) =>
  `median ${median(xs).toFixed(0)} ms (min ${Math.min(...xs).toFixed(0)}, max ${Math.max(...xs).toFixed(0)}, n=${xs.length})`;

// Records when the first entry of the open section is on screen, and says so on the console: a
// wait that polls the page would run the harness's own scripts in the middle of the start.
const WATCH_ROWS = () => {
  const seen = () =>
    document.querySelector(
      "#items-container .note-row, #items-container .note-card, #items-container .group-card",
    );
  const observer = new MutationObserver(() => {
    if (window.__firstRows === undefined && seen()) {
      window.__firstRows = performance.now();
      observer.disconnect();
      console.log("velora-bench:rows-shown");
    }
  });
  observer.observe(document, { childList: true, subtree: true });
};

const notebook = generateNotebook({ notes: NOTES });
const notebookText = JSON.stringify(notebook);
console.log(
  `notebook: ${NOTES} notes, ${(notebookText.length / 1e6).toFixed(1)} MB of JSON; machine load ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores`,
);

const server = await startServer(UI ? { ui: UI } : {});
const browser = await launchBrowser();
try {
  const context = await browser.newContext();
  // A busy machine makes the 20 MB notebook slow to load; the figures say how slow.
  context.setDefaultTimeout(180000);
  await setDeviceConfig(context, server);
  const page = await openApp(context, server);
  page.on("crash", () => console.log("the page crashed"));
  await signInWithCode(page, server, "sync-bench@example.com");
  const upload = await saveNotebook(page, notebookText);
  if (!upload.synced) throw new Error(`notebook not uploaded: ${JSON.stringify(upload)}`);
  const session = await page.evaluate((key) => localStorage.getItem(key), TOKEN_KEY);
  await context.addInitScript(WATCH_ROWS);

  /** Navigates with `go` and gives the moment the first rows showed. */
  async function timeRows(p, go) {
    const shown = p.waitForEvent("console", {
      predicate: (m) => m.text() === "velora-bench:rows-shown",
      timeout: 120000,
    });
    await go();
    await shown;
    return p.evaluate(() => window.__firstRows);
  }

  /**
   * A new device of the account with an empty device store. `signedIn`: the session is there from
   * the start; without it the page opens on the sign-in card. It runs the built bundle, as a
   * person's does, unless its page imports the app's modules (`bundle: false`).
   */
  async function newDevice({ bundle = true, signedIn = true } = {}) {
    const device = await browser.newContext();
    device.setDefaultTimeout(180000);
    await setDeviceConfig(device, server, undefined, { moduleEntry: !bundle });
    if (signedIn) await device.addInitScript(STORE_SESSION, [TOKEN_KEY, session]);
    await device.addInitScript(WATCH_ROWS);
    return device;
  }

  // A person's first start comes after the sign-in card on the same device: the page opened
  // signed out, then signing in stores the session and reloads the page, whose files the browser
  // has by then loaded once. The cold start, in a browser that never showed the application, is
  // no path a person takes; it is timed beside it to show what the browser's caches are worth.
  const first = [];
  const cold = [];
  let device = null;
  let devicePage = null;
  for (let i = 0; i < RUNS; i += 1) {
    for (const afterSignIn of [false, true]) {
      await device?.close();
      // The device before went on storing 20 MB in the browser after its rows showed; a person's
      // first start does not share the machine with another one.
      if (device) await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
      device = await newDevice({ signedIn: !afterSignIn });
      devicePage = await device.newPage();
      if (!afterSignIn) {
        cold.push(await timeRows(devicePage, () => devicePage.goto(`${server.url}/`)));
        continue;
      }
      await devicePage.goto(`${server.url}/`);
      await devicePage.waitForSelector("#auth-overlay:not([hidden])");
      await devicePage.waitForTimeout(SIGN_IN_MS);
      first.push(
        await timeRows(devicePage, async () => {
          await devicePage.evaluate(STORE_SESSION, [TOKEN_KEY, session]);
          await devicePage.reload();
        }),
      );
    }
  }
  console.log(`start, first after sign-in, to the first rows (goal ≤ 1000 ms): ${fmt(first)}`);
  console.log(`start, first in a browser that never showed the app:           ${fmt(cold)}`);

  // Later starts of the last new device, once it holds the notes: their index record is written
  // in the same transaction as the notes.
  await devicePage.waitForFunction(
    () =>
      new Promise((resolve) => {
        const open = indexedDB.open("velora");
        open.onerror = () => resolve(false);
        open.onsuccess = () => {
          const db = open.result;
          const keys = db.transaction("kv").objectStore("kv").getAllKeys();
          keys.onsuccess = () => {
            db.close();
            resolve(keys.result.some((k) => String(k).endsWith("/notes")));
          };
          keys.onerror = () => resolve(false);
        };
      }),
    null,
    { polling: 500, timeout: 180000 },
  );
  // The browser goes on with the 20 MB it has just stored for some seconds, and the starts made
  // meanwhile came out 150-250 ms slower; a person's later start is not seconds after the first.
  await devicePage.waitForTimeout(STORED_SETTLE_MS);
  const later = [];
  for (let i = 0; i < RUNS; i += 1) {
    // A person's next start comes after the last one has settled, its reading of every note
    // included; a reload in the middle of that would measure the two starts together.
    await devicePage.waitForFunction(() => performance.getEntriesByName("velora:ready").length);
    await devicePage.waitForTimeout(2000);
    later.push(await timeRows(devicePage, () => devicePage.reload()));
  }
  console.log(`start, later, to the first rows (goal ≤ 500 ms):               ${fmt(later)}`);
  await device.close();

  await timeRows(page, () => page.reload());
  // Let the rest of the start (the backend check, the trash) settle before timing more.
  await page.waitForFunction(() => performance.getEntriesByName("velora:ready").length > 0);
  await page.waitForTimeout(3000);

  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  await cdp.send("Network.enable");
  let rowBytes = 0;
  const rowRequests = new Map();
  cdp.on("Network.requestWillBeSent", (e) => {
    if (e.request.url.includes("/rest/v1/kv_store")) rowRequests.set(e.requestId, e.request.url);
  });
  cdp.on("Network.loadingFinished", (e) => {
    if (rowRequests.has(e.requestId)) rowBytes += e.encodedDataLength;
  });
  const taskMs = async () =>
    (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration")
      .value * 1000;

  // Typing with autosave: the longest main-thread task from the trace.
  await page.click("#items-container .note-row");
  await page.waitForSelector("#item-editor-view:not([hidden])");
  await page.click("#editor-content");
  await page.keyboard.press("End");
  // Tasks over 50 ms as the page itself sees them, beside the trace's full list.
  await page.evaluate(() => {
    window.__longTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__longTasks.push(entry.duration);
    }).observe({ type: "longtask" });
  });
  await browser.startTracing(page, { categories: ["devtools.timeline", "toplevel"] });
  for (let burst = 0; burst < 6; burst += 1) {
    await page.keyboard.type(" yeni kelimeler", { delay: 40 });
    await page.waitForTimeout(1500);
  }
  const trace = JSON.parse((await browser.stopTracing()).toString());
  // The page's renderer: the process its frames were committed in.
  const pagePids = new Set(
    trace.traceEvents
      .flatMap((e) =>
        e.name === "TracingStartedInBrowser"
          ? (e.args?.data?.frames ?? [])
          : e.name === "FrameCommittedInBrowser"
            ? [e.args?.data]
            : [],
      )
      .filter((f) => f?.url?.startsWith(server.url) && f.processId)
      .map((f) => f.processId),
  );
  const rendererMains = trace.traceEvents.filter(
    (e) => e.name === "thread_name" && e.args?.name === "CrRendererMain",
  );
  const ofPage = rendererMains.filter((e) => pagePids.has(e.pid));
  // Every renderer when the trace does not say which one is the page's.
  const mainThreads = new Set(
    (ofPage.length > 0 ? ofPage : rendererMains).map((e) => `${e.pid}:${e.tid}`),
  );
  const tasks = trace.traceEvents
    .filter(
      (e) =>
        (e.name === "RunTask" || e.name === "ThreadControllerImpl::RunTask") &&
        e.ph === "X" &&
        mainThreads.has(`${e.pid}:${e.tid}`),
    )
    .map((e) => e.dur / 1000);
  console.log(
    `typing and autosaving: longest main-thread task ${Math.max(...tasks).toFixed(0)} ms (goal ≤ 50 ms); tasks over 50 ms: ${tasks.filter((t) => t > 50).length} of ${tasks.length}; the longest: ${[
      ...tasks,
    ]
      .sort((x, y) => y - x)
      .slice(0, 5)
      .map((t) => t.toFixed(0))
      .join(", ")} ms`,
  );
  const longTasks = await page.evaluate(() => window.__longTasks);
  console.log(
    `  long tasks the page saw (over 50 ms): ${longTasks.length}${longTasks.length ? `, the longest ${Math.max(...longTasks).toFixed(0)} ms` : ""}`,
  );
  await page.click("#btn-back-from-editor");
  await page.evaluate(() => window.api.syncNow());
  await page.waitForTimeout(2000);

  // Idle polls with the row unchanged.
  const polls = [];
  for (let i = 0; i < RUNS; i += 1) {
    const before = await taskMs();
    rowBytes = 0;
    await page.evaluate(async () => {
      const { refreshFromCloud } = await import("./app/sync/polling.js");
      await refreshFromCloud(window);
    });
    await page.waitForTimeout(300);
    polls.push({ main: (await taskMs()) - before, bytes: rowBytes });
  }

  console.log(
    `idle poll, unchanged row: main thread ${fmt(polls.map((p) => p.main))} (goal ≤ 5 ms); downloaded ${polls.map((p) => p.bytes).join(", ")} bytes`,
  );

  // Two devices: B offline edits note Y while A edits note X; then B comes online and syncs.
  const deviceB = await newDevice({ bundle: false });
  const pageB = await deviceB.newPage();
  await timeRows(pageB, () => pageB.goto(`${server.url}/`));
  await pageB.waitForFunction(() => performance.getEntriesByName("velora:ready").length > 0);
  await pageB.waitForTimeout(3000);
  const editNote = (p, id, text) =>
    p.evaluate(
      async ({ id, text }) => {
        const { notesState, persistSections } = await import("./app/state/notes.js");
        const all = notesState.sections.flatMap((s) =>
          s.structure === "grouped" ? s.groups.flatMap((g) => g.items) : s.items,
        );
        const note = all.find((n) => n.id === id);
        note.content += `<p>${text}</p>`;
        note.updatedAt = Date.now();
        return persistSections();
      },
      { id, text },
    );
  await deviceB.setOffline(true);
  await editNote(pageB, "i_bench_000001", "B çevrimdışı düzenledi");
  await editNote(page, "i_bench_000000", "A düzenledi");
  await deviceB.setOffline(false);
  const cdpB = await deviceB.newCDPSession(pageB);
  await cdpB.send("Performance.enable");
  const taskB = async () =>
    (await cdpB.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration")
      .value * 1000;
  const mainBefore = await taskB();
  const merge = await pageB.evaluate(async () => {
    const t0 = performance.now();
    while (window.api.getPendingSyncCount() > 0) {
      await window.api.syncNow();
      if (performance.now() - t0 > 60000) break;
    }
    return performance.now() - t0;
  });
  const mergeMain = (await taskB()) - mainBefore;
  const persistWorker = pageB.workers().find((w) => w.url().includes("persist-worker"));
  const mergeWork = await persistWorker?.evaluate(() =>
    performance.getEntriesByName("velora:merge").map((e) => e.duration),
  );
  const survived = await page.evaluate(async () => {
    const { sections } = await window.api.load("sections");
    const all = sections.flatMap((s) =>
      s.structure === "grouped" ? s.groups.flatMap((g) => g.items) : s.items,
    );
    const text = (id) => all.find((n) => n.id === id)?.content ?? "";
    return {
      a: text("i_bench_000000").includes("A düzenledi"),
      b: text("i_bench_000001").includes("B çevrimdışı düzenledi"),
    };
  });

  console.log(
    `merge after B comes online: ${merge.toFixed(0)} ms wall (the rows' download and upload included), ${mergeMain.toFixed(0)} ms on B's main thread; the merge in B's persistence worker: ${mergeWork?.length ? `${mergeWork.map((ms) => ms.toFixed(0)).join(", ")} ms` : "not measured"} (goal ≤ 1000 ms); A's edit kept: ${survived.a}, B's edit kept: ${survived.b}`,
  );
  await deviceB.close();
} finally {
  await browser.close();
  await server.stop();
}
