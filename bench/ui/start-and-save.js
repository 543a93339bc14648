#!/usr/bin/env node
// Chromium timings of the application with a large notebook (run on demand, after `make build`):
//   start: page start → notes list loaded (`velora:notes-loaded`), on the first start after
//          sign-in (device store empty, value from the backend) and on a later start;
//   save:  main-thread time of one persistSections (hash + device write), offline so that no
//          upload is counted, and online (upload included) for comparison.
// Usage: node bench/ui/start-and-save.js [--notes N] [--runs N]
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

const server = await startServer();
const browser = await launchBrowser();
try {
  const context = await browser.newContext();
  await setDeviceConfig(context, server);
  const page = await openApp(context, server);
  await signInWithCode(page, server, "bench@example.com");
  const upload = await saveNotebook(page, notebookText);
  if (!upload.synced) throw new Error(`notebook not uploaded: ${JSON.stringify(upload)}`);
  const session = await page.evaluate(() => localStorage.getItem("velora_auth_active_token"));

  const notesLoadedAt = (p) =>
    p.evaluate(() => performance.getEntriesByName("velora:notes-loaded")[0]?.startTime);
  // Where a start's time goes: the entry module's run, and the backend read of the notes row.
  const startParts = (p) =>
    p.evaluate(() => {
      const row = performance
        .getEntriesByType("resource")
        .find((e) => e.name.includes("/rest/v1/kv_store") && e.name.includes("key=eq.sections"));
      return {
        entry: performance.getEntriesByName("velora:workspace-start")[0]?.startTime,
        rowStart: row?.startTime,
        rowEnd: row?.responseEnd,
      };
    });
  const waitLoaded = (p) =>
    p.waitForFunction(() => performance.getEntriesByName("velora:notes-loaded").length > 0, null, {
      timeout: 120000,
    });

  // First start after sign-in on a device: the session is there, the device store is empty.
  const first = [];
  for (let i = 0; i < RUNS; i += 1) {
    const device = await browser.newContext();
    await setDeviceConfig(device, server, undefined, { moduleEntry: false });
    await device.addInitScript((token) => {
      if (!localStorage.getItem("velora_auth_active_token"))
        localStorage.setItem("velora_auth_active_token", token);
    }, session);
    const p = await device.newPage();
    await p.goto(`${server.url}/`);
    await waitLoaded(p);
    first.push(await notesLoadedAt(p));
    await device.close();
  }

  // A later start: the device copy exists and matches the backend row.
  const later = [];
  let parts = null;
  for (let i = 0; i < RUNS; i += 1) {
    await page.reload();
    await waitLoaded(page);
    later.push(await notesLoadedAt(page));
    parts = await startParts(page);
  }
  const count = await page.evaluate(async () => {
    const { notesState } = await import("./app/state/notes.js");
    return notesState.sections.reduce(
      (n, s) => n + (s.items?.length ?? s.groups.reduce((m, g) => m + g.items.length, 0)),
      0,
    );
  });

  // Main-thread time of one persistSections after an edit of one note.
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const taskSeconds = async () =>
    (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  const persistOnce = async () => {
    const before = await taskSeconds();
    const wall = await page.evaluate(async () => {
      const { notesState, persistSections } = await import("./app/state/notes.js");
      const item = notesState.sections[0].items[0];
      item.content += "<p>düzenleme</p>";
      item.updatedAt = Date.now();
      const t0 = performance.now();
      await persistSections();
      return performance.now() - t0;
    });
    return { main: ((await taskSeconds()) - before) * 1000, wall };
  };
  const saves = { offline: [], online: [] };
  await context.setOffline(true);
  for (let i = 0; i < RUNS; i += 1) {
    saves.offline.push(await persistOnce());
    // A failed push retries after 3 s; let that flush finish outside the next measurement.
    await page.waitForTimeout(8000);
  }
  await context.setOffline(false);
  await page.evaluate(() => window.api.syncNow());
  for (let i = 0; i < RUNS; i += 1) saves.online.push(await persistOnce());

  // Where the save time goes: serialising, hashing, the device store's copy of the value.
  const saveParts = await page.evaluate(async () => {
    const { quickHash } = await import("./cloud/store/quick-hash.js");
    const { notesState } = await import("./app/state/notes.js");
    const value = { sections: notesState.sections };
    const t0 = performance.now();
    const text = JSON.stringify(value);
    const t1 = performance.now();
    quickHash(text);
    const t2 = performance.now();
    structuredClone(value);
    const t3 = performance.now();
    return { stringify: t1 - t0, hash: t2 - t1, clone: t3 - t2 };
  });

  console.log(`notes loaded: ${count}`);
  console.log(`start, first after sign-in (value from the backend): ${fmt(first)}`);
  console.log(`start, later (device copy):                          ${fmt(later)}`);
  console.log(
    `  last later start: workspace module at ${parts.entry?.toFixed(0)} ms, notes row read ${parts.rowStart?.toFixed(0)}–${parts.rowEnd?.toFixed(0)} ms, notes loaded ${later.at(-1).toFixed(0)} ms`,
  );
  console.log(
    `persistSections main thread, offline (hash + device write): ${fmt(saves.offline.map((s) => s.main))}`,
  );
  console.log(
    `persistSections main thread, online (with upload):          ${fmt(saves.online.map((s) => s.main))}`,
  );
  console.log(`persistSections wall time, offline: ${fmt(saves.offline.map((s) => s.wall))}`);
  console.log(
    `one save's parts: JSON text ${saveParts.stringify.toFixed(0)} ms, hash ${saveParts.hash.toFixed(0)} ms, structured copy ${saveParts.clone.toFixed(0)} ms`,
  );
} finally {
  await browser.close();
  await server.stop();
}
