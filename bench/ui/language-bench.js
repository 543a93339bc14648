#!/usr/bin/env node
// The workspace in English against the same workspace in Turkish, with the 10,000-note notebook
// (ten sections of 1,000 notes): the translator must not cost the workspace its speed. Timed in
// Chromium, the two languages taking turns so that the machine's load falls on both alike:
//   start:   page start → first section drawn (`velora:ready`), device copy present;
//   open:    opening a 1,000-note section (rows and cards in turn, the two pages taking turns),
//            with the page's own follow-up work of that task (the translator's watcher runs then)
//            and layout, until the frame;
//   typing:  in a note, from the key event to the end of the next frame, one key every 40 ms, the
//            two pages taking turns word by word.
// Goal: each English median within 1.15× of the Turkish one.
// Needs `make build`. Run: node bench/ui/language-bench.js [--runs N]
import { availableParallelism, loadavg } from "node:os";
import { launchBrowser } from "../../tests/support/browser.js";
import { startServer } from "../../tests/support/server.js";
import { newDevice, openApp, signInWithCode } from "../../tests/browser/fixture.js";
import { generateNotebook, saveNotebook } from "./notebook.js";

const args = process.argv.slice(2);
const runs = Number(args[args.indexOf("--runs") + 1]) || 7;
const GOAL = 1.15;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const notebook = generateNotebook({ sections: 10 });
const notebookText = JSON.stringify(notebook);

async function device(env, lang) {
  const context = await newDevice(env, {
    // The other device's polling would pull the 20 MB notebook while this one is timed.
    config: { pollIntervalMs: 3600000 },
    locale: lang === "en" ? "en-US" : "tr-TR",
    viewport: { width: 1280, height: 800 },
  });
  // A loaded machine is slow to sign in; the figures, not the set-up, are what is timed.
  context.setDefaultTimeout(180000);
  const page = await openApp(context, env.server);
  await signInWithCode(page, env.server, `bench-${lang}@example.com`);
  await page.evaluate(() => {
    // The guide has been seen: its first opening is not part of a start.
    const uid = window.veloraAuth.getActiveUid();
    localStorage.setItem(`velora_guide_seen_1_0:${uid}`, String(Date.now()));
    window.VeloraGuide?.close();
  });
  const saved = await saveNotebook(page, notebookText);
  if (!saved.ok && !saved.synced) throw new Error(`notebook not saved: ${JSON.stringify(saved)}`);
  return page;
}

async function startOnce(page) {
  await page.reload();
  await page.waitForFunction(() => performance.getEntriesByName("velora:ready").length > 0, null, {
    timeout: 600000,
  });
  return page.evaluate(() => performance.getEntriesByName("velora:ready")[0].startTime);
}

/** Opens one section and gives the time to the end of its layout. */
function openOnce(page, id) {
  return page.evaluate(async (sectionId) => {
    const { openSection } = await import("./app/views/navigation.js");
    await new Promise((r) => setTimeout(r, 30));
    const t0 = performance.now();
    openSection(sectionId);
    // The watcher's records are delivered as a microtask of this same task.
    await Promise.resolve();
    document.body.getBoundingClientRect();
    return performance.now() - t0;
  }, id);
}

/** Opens a note in the editor, caret at its end, and times every key from then on. */
function startTyping(page) {
  return page.evaluate(async () => {
    const { openSection } = await import("./app/views/navigation.js");
    const { openItemEditor } = await import("./app/editor/editor.js");
    const { notesState } = await import("./app/state/notes.js");
    openSection("s_bench_000");
    const note = notesState.sections.find((s) => s.id === "s_bench_000").items[0];
    openItemEditor(note.id);
    const content = document.getElementById("editor-content");
    const range = document.createRange();
    range.selectNodeContents(content);
    range.collapse(false);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    window.__typing = [];
    content.addEventListener("keydown", (event) => {
      const started = event.timeStamp;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => window.__typing.push(performance.now() - started);
        channel.port2.postMessage(null);
      });
    });
  });
}

/** The key times, once the autosave has settled and the edit has reached the backend. */
async function endTyping(page) {
  // A reload during the upload would time the next start's merge with it, not the start.
  await page.waitForTimeout(900);
  await page.waitForFunction(() => window.api.getPendingSyncCount() === 0, null, {
    timeout: 600000,
  });
  return page.evaluate(() => {
    document.getElementById("btn-back-from-editor").click();
    return window.__typing;
  });
}

const server = await startServer();
const browser = await launchBrowser();
try {
  const env = { server, browser };
  console.log(
    `machine: load ${loadavg()[0].toFixed(1)} (1 min) on ${availableParallelism()} cores`,
  );
  console.log(`notebook: 10 sections of 1,000 notes, ${(notebookText.length / 1e6).toFixed(1)} MB`);
  const pages = { tr: await device(env, "tr"), en: await device(env, "en") };
  const figures = {
    tr: { start: [], open: [], typing: [] },
    en: { start: [], open: [], typing: [] },
  };
  for (let i = 0; i < runs; i += 1) {
    for (const lang of i % 2 ? ["en", "tr"] : ["tr", "en"]) {
      const page = pages[lang];
      figures[lang].start.push(await startOnce(page));
    }
    // Typing, the two pages taking turns word by word.
    for (const lang of ["tr", "en"]) await startTyping(pages[lang]);
    const words = ["yeni ", "kelimeler ", "yazılıyor ", "burada "];
    for (let k = 0; k < 8; k += 1) {
      for (const lang of Math.floor(k / 2) % 2 ? ["en", "tr"] : ["tr", "en"]) {
        await pages[lang].keyboard.type(words[k % words.length], { delay: 40 });
        await pages[lang].waitForTimeout(150);
      }
    }
    for (const lang of ["tr", "en"]) figures[lang].typing.push(...(await endTyping(pages[lang])));
    // The two pages open their sections in turn, so that what else the machine does falls on both;
    // which page goes first changes every second opening, so that it does not follow the section.
    for (let k = 0; k < 12; k += 1) {
      for (const lang of Math.floor(k / 2) % 2 ? ["en", "tr"] : ["tr", "en"]) {
        figures[lang].open.push(await openOnce(pages[lang], k % 2 ? "s_bench_001" : "s_bench_000"));
      }
    }
    for (const lang of ["tr", "en"]) {
      const last = figures[lang];
      console.log(
        `run ${i + 1} ${lang}: start ${last.start.at(-1).toFixed(0)} ms, open median ${median(last.open).toFixed(1)} ms, typing median ${median(last.typing).toFixed(1)} ms`,
      );
    }
  }
  const check = await pages.en.evaluate(() => document.getElementById("btn-new-item").textContent);
  console.log(`English page check: new-item button reads "${check.trim()}"`);
  console.log("");
  console.log(`${"figure".padEnd(34)}${"Turkish".padStart(12)}${"English".padStart(12)}   ratio`);
  for (const [key, name] of [
    ["start", "start → first section"],
    ["open", "open a 1,000-note section"],
    ["typing", "typing, key → frame"],
  ]) {
    const tr = median(figures.tr[key]);
    const en = median(figures.en[key]);
    const ratio = en / tr;
    console.log(
      `${name.padEnd(34)}${`${tr.toFixed(1)} ms`.padStart(12)}${`${en.toFixed(1)} ms`.padStart(12)}   ${ratio.toFixed(2)}× ${ratio <= GOAL ? "(goal met)" : `(goal ≤ ${GOAL}×)`}   n=${figures.en[key].length}`,
    );
  }
} finally {
  await browser.close();
  await server.stop();
}
