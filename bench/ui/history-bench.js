#!/usr/bin/env node
// Chromium timings of the notes' version history with the 10,000-note notebook and 20 versions of
// 1,000 of its notes (run on demand, after `make build`):
//   record:  main-thread time of recording a version: the page's request (the editor closing a
//            note), and a save whose replaced text becomes a version beside one that folds;
//   window:  the history window opening with 200 versions of one note, its list and the newest
//            version's preview drawn;
//   start:   page start → notes list loaded, on a device with that history and on one without,
//            alternately.
// Usage: node bench/ui/history-bench.js [--notes N] [--runs N]
import { startServer } from "../../tests/support/server.js";
import { launchBrowser } from "../../tests/support/browser.js";
import { openApp, setDeviceConfig, signInWithCode } from "../../tests/browser/fixture.js";
import { generateNotebook, saveNotebook } from "./notebook.js";

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? Number(args[i + 1]) : fallback;
};
const NOTES = option("--notes", 10000);
const RUNS = option("--runs", 7);
const NOTES_WITH_HISTORY = Math.min(1000, NOTES);
const VERSIONS = 20;
const WINDOW_VERSIONS = 200;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fmt = (xs) =>
  `median ${median(xs).toFixed(1)} ms (min ${Math.min(...xs).toFixed(1)}, max ${Math.max(...xs).toFixed(1)})`;

/**
 * Writes the history straight into the device's history database, with the page's own modules:
 * `count` versions, an hour apart and ending a day ago, of each note of the first `notes`
 * (in list order), each its text with a line of its own; and `windowVersions` of the very first.
 */
function seedHistory(page, { notes, count, windowVersions }) {
  return page.evaluate(
    async ({ notes: n, count: c, windowVersions: w }) => {
      const { createHistoryDb } = await import("./cloud/history/history-db.js");
      const { createHistory } = await import("./cloud/history/history.js");
      const { namespacePrefixFor } = await import("./cloud/store/keys.js");
      const { notesState, whenNotesComplete } = await import("./app/state/notes.js");
      await whenNotesComplete();
      const ns = namespacePrefixFor(window.api.getActiveUid());
      let at = 0;
      const history = createHistory({
        db: createHistoryDb(() => indexedDB, IDBKeyRange),
        now: () => at,
      });
      const all = notesState.sections.flatMap((s) =>
        s.structure === "grouped" ? s.groups.flatMap((g) => g.items) : s.items,
      );
      const hour = 60 * 60 * 1000;
      const end = Date.now() - 24 * hour;
      const record = async (item, total) => {
        for (let k = 0; k < total; k += 1) {
          at = end - (total - k) * hour;
          const content = `${item.content}<p>sürüm ${k}: ${"ek söz ".repeat(k % 7)}</p>`;
          await history.recordNote(ns, { ...item, content }, "save");
        }
      };
      await record(all[0], w);
      for (const item of all.slice(1, n)) await record(item, c);
      const versions = await new Promise((resolve) => {
        const open = indexedDB.open("velora-history");
        open.onsuccess = () => {
          const r = open.result.transaction("versions").objectStore("versions").count();
          r.onsuccess = () => resolve(r.result);
        };
      });
      return {
        ids: all.slice(0, n).map((item) => item.id),
        bytes: await history.bytesOf(ns),
        versions,
        notes: all.length,
      };
    },
    { notes, count, windowVersions },
  );
}

const server = await startServer();
const browser = await launchBrowser();
try {
  const notebook = generateNotebook({ notes: NOTES });
  const notebookText = JSON.stringify(notebook);
  console.log(`notebook: ${NOTES} notes, ${(notebookText.length / 1e6).toFixed(1)} MB of JSON`);

  const context = await browser.newContext();
  await setDeviceConfig(context, server);
  const page = await openApp(context, server);
  await signInWithCode(page, server, "history-bench@example.com");
  const upload = await saveNotebook(page, notebookText);
  if (!upload.synced) throw new Error(`notebook not uploaded: ${JSON.stringify(upload)}`);
  const session = await page.evaluate(() => localStorage.getItem("velora_auth_active_token"));

  const waitLoaded = (p) =>
    p.waitForFunction(() => performance.getEntriesByName("velora:notes-loaded").length > 0, null, {
      timeout: 120000,
    });
  const loadedAt = (p) =>
    p.evaluate(() => performance.getEntriesByName("velora:notes-loaded")[0]?.startTime);

  await page.reload();
  await waitLoaded(page);
  const seedStart = performance.now();
  const seeded = await seedHistory(page, {
    notes: NOTES_WITH_HISTORY,
    count: VERSIONS,
    windowVersions: WINDOW_VERSIONS,
  });
  console.log(
    `history: ${VERSIONS} versions of ${NOTES_WITH_HISTORY} notes, ${WINDOW_VERSIONS} of one ` +
      `(${seeded.versions} versions of ${seeded.notes} notes' list), ` +
      `${(seeded.bytes / 1e6).toFixed(1)} MB, written in ${((performance.now() - seedStart) / 1000).toFixed(0)} s`,
  );
  // A fresh worker: nothing of the history is in its memory.
  await page.reload();
  await waitLoaded(page);
  const settled = async (p) => {
    await p.evaluate(async () => (await import("./app/state/notes.js")).whenNotesComplete());
    // The start's idle work (the palette's and the statistics' preparation) is done by then.
    await p.waitForTimeout(3000);
  };
  await settled(page);

  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const taskMs = async () =>
    (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration")
      .value * 1000;
  const mainThread = async (work, arg) => {
    const before = await taskMs();
    const done = await page.evaluate(work, arg);
    return { main: (await taskMs()) - before, done };
  };

  // The editor closing a note: the page asks, the worker records.
  const requests = [];
  for (let i = 0; i < RUNS; i += 1) {
    const { main, done } = await mainThread(
      (id) => window.api.recordNoteVersion(id, "restore"),
      seeded.ids[1 + i],
    );
    if (!done) throw new Error("no version recorded");
    requests.push(main);
  }
  // A save of an edit: the first one after a day records what it replaced, the next one folds.
  const save = (id) =>
    mainThread(async (noteId) => {
      const { notesState, persistSections } = await import("./app/state/notes.js");
      const item = notesState.sections
        .flatMap((s) => (s.structure === "grouped" ? s.groups.flatMap((g) => g.items) : s.items))
        .find((n) => n.id === noteId);
      item.content += "<p>düzenleme</p>";
      item.updatedAt = Date.now();
      await persistSections();
      return true;
    }, id);
  const recordingSaves = [];
  const foldingSaves = [];
  await context.setOffline(true);
  for (let i = 0; i < RUNS; i += 1) {
    const id = seeded.ids[1 + RUNS + i];
    recordingSaves.push((await save(id)).main);
    await page.waitForTimeout(4000);
    foldingSaves.push((await save(id)).main);
    // A failed push retries after 3 s; let that flush finish outside the next measurement.
    await page.waitForTimeout(4000);
  }
  await context.setOffline(false);
  const recorded = await page.evaluate(
    async (id) => (await window.api.noteHistory(id)).length,
    seeded.ids[1 + RUNS],
  );
  if (recorded !== VERSIONS + 1) throw new Error(`the save recorded ${recorded - VERSIONS}`);

  // The history window with 200 versions: open → list and newest preview drawn.
  const opens = [];
  for (let i = 0; i < RUNS; i += 1) {
    const { done } = await mainThread(async (id) => {
      const history = await import("./app/history/history-commands.js");
      const t0 = performance.now();
      await history.openNoteHistory(id);
      void document.getElementById("history-modal").offsetHeight;
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      const ms = performance.now() - t0;
      const rows = document.querySelectorAll("#history-list .history-row").length;
      const previewed = document.querySelectorAll("#history-preview .history-column").length;
      history.closeNoteHistory();
      return { ms, rows, previewed };
    }, seeded.ids[0]);
    if (done.rows !== WINDOW_VERSIONS || done.previewed !== 2)
      throw new Error(`window: ${JSON.stringify(done)}`);
    opens.push(done.ms);
  }

  // The start, with and without history, alternately.
  const bare = await browser.newContext();
  await setDeviceConfig(bare, server);
  await bare.addInitScript((token) => {
    if (!localStorage.getItem("velora_auth_active_token"))
      localStorage.setItem("velora_auth_active_token", token);
  }, session);
  const barePage = await bare.newPage();
  await barePage.goto(`${server.url}/`);
  await waitLoaded(barePage);
  await settled(barePage);
  const starts = { with: [], without: [] };
  for (let i = 0; i < RUNS; i += 1) {
    for (const [p, into] of [
      [page, starts.with],
      [barePage, starts.without],
    ]) {
      await p.reload();
      await waitLoaded(p);
      into.push(await loadedAt(p));
    }
  }
  const hasHistory = (p) =>
    p.evaluate(async () => (await indexedDB.databases()).some((d) => d.name === "velora-history"));
  console.log(
    `history databases: with ${await hasHistory(page)}, without ${await hasHistory(barePage)}`,
  );

  console.log(`record, the page's request (editor closed a note), main thread: ${fmt(requests)}`);
  console.log(
    `save recording a version, main thread:                       ${fmt(recordingSaves)}`,
  );
  console.log(`save folding into the newest version, main thread:           ${fmt(foldingSaves)}`);
  console.log(
    `history window, ${WINDOW_VERSIONS} versions, open to drawn:               ${fmt(opens)}`,
  );
  console.log(`start with history:    ${fmt(starts.with)}`);
  console.log(`start without history: ${fmt(starts.without)}`);
  console.log(
    `start ratio with / without (medians): ${(median(starts.with) / median(starts.without)).toFixed(2)}`,
  );
} finally {
  await browser.close();
  await server.stop();
}
