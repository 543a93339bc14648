#!/usr/bin/env node
// Times the trash window, selection mode, bulk move and the reader in Chromium with the
// 10,000-note benchmark notebook: opening the trash window on 2,000 entries, selecting all 1,000
// notes of a section, moving 500 notes to another section, opening the reader on a 1,000-note
// section, and the frames that follow each (further rows of a long list, reader scrolling).
// "To the first frame" runs from the action to the end of the first frame that shows its result;
// a "frame of work" is script plus style and layout (painting not included); the time between
// frames adds what the compositor does, so painting and blurring show there.
// Needs `make build`. Run: node bench/ui/trash-selection-reader.js [--runs N]
import { availableParallelism, loadavg } from "node:os";
import { launchBrowser } from "../../tests/support/browser.js";
import { startServer } from "../../tests/support/server.js";
import { openSignedIn } from "../../tests/browser/fixture.js";
import { generateNotebook } from "./notebook.js";

const args = process.argv.slice(2);
const runs = Number(args[args.indexOf("--runs") + 1]) || 7;
const TRASH_ENTRIES = 2000;

const stats = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p95: at(0.95), max: sorted[sorted.length - 1], n: sorted.length };
};
const ms = (v) => `${v.toFixed(1)} ms`;
const line = (name, list, goal) => {
  if (list.length === 0) {
    console.log(`${name.padEnd(48)} none`);
    return;
  }
  const s = stats(list);
  console.log(
    `${name.padEnd(48)} median ${ms(s.median).padStart(9)}  p95 ${ms(s.p95).padStart(9)}  max ${ms(s.max).padStart(9)}  (n=${s.n}, goal ≤ ${goal} ms)`,
  );
};

/** Trash entries of notes of the two flat sections 3 and 4, the way a delete records them. */
function trashEntries(notebook) {
  const entries = [];
  for (const section of [notebook.sections[3], notebook.sections[4]]) {
    section.items.forEach((item, index) => {
      entries.push({
        id: `tr_bench_${entries.length}`,
        type: "item",
        deletedAt: Date.now() - entries.length * 60000,
        payload: { ...item, id: `${item.id}_deleted` },
        sectionId: section.id,
        sectionName: section.name,
        sectionIcon: section.icon,
        groupId: null,
        groupName: "",
        index,
      });
    });
  }
  return entries.slice(0, TRASH_ENTRIES);
}

const server = await startServer();
const browser = await launchBrowser();
try {
  const { page } = await openSignedIn({ browser, server }, "bench-trash@ornek.com");
  console.log(
    `machine: load ${loadavg()[0].toFixed(1)} (1 min) on ${availableParallelism()} cores`,
  );
  const notebook = generateNotebook({ sections: 10 });
  const entries = trashEntries(notebook);
  console.log(
    `notebook: ${notebook.sections.length} sections, 10,000 notes, ${(JSON.stringify(notebook).length / 1e6).toFixed(1)} MB; trash: ${entries.length} entries, ${(JSON.stringify(entries).length / 1e6).toFixed(1)} MB`,
  );

  // The notes go into memory as a load puts them; the trash is stored, so opening the window
  // reads it back from the device store as it does for the user.
  await page.evaluate(
    async ([value, items]) => {
      const notes = await import("./app/state/notes.js");
      notes.setSections(value.sections);
      notes.normalizeSectionsList();
      const trash = await import("./app/trash/trash.js");
      trash.trashState.items = items;
      await trash.saveTrash();
      const { openSection } = await import("./app/views/navigation.js");
      openSection("s_bench_000");
      // Every write is awaited between runs, so one run's write never lands in the next.
      for (const name of ["save", "saveNotes"]) {
        const write = window.api[name];
        window.api[name] = (...args) => (window.__lastSave = write(...args));
      }
      // Written once as a start leaves them: the device copy knows these notes, so a later write
      // hands over only what changed.
      await notes.persistSections();
      // The reader's near-view drawing, timed with the layout it causes.
      const Native = window.IntersectionObserver;
      window.__drawTimes = [];
      window.IntersectionObserver = class extends Native {
        constructor(callback, options) {
          super((records, observer) => {
            const t0 = performance.now();
            callback(records, observer);
            document.body.getBoundingClientRect();
            window.__drawTimes.push(performance.now() - t0);
          }, options);
        }
      };
    },
    [notebook, entries],
  );

  const results = await page.evaluate(async (n) => {
    const { closeTrashModal, openTrashModal } = await import("./app/trash/trash-commands.js");
    const selection = await import("./app/selection/selection.js");
    const { dismissAllToasts } = await import("./app/widgets/toast.js");
    const { openReader, closeReader } = await import("./app/reader/reader.js");
    const { openSection } = await import("./app/views/navigation.js");
    const { findSectionById, persistSections } = await import("./app/state/notes.js");
    const now = () => performance.now();
    const layout = () => document.body.getBoundingClientRect();
    const nextFrame = () => new Promise((r) => requestAnimationFrame(r));
    /** Resolves at the end of the next frame: after its rendering, from a task posted in it. */
    const frameEnd = () =>
      new Promise((resolve) =>
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => resolve(now());
          channel.port2.postMessage(null);
        }),
      );
    /**
     * Each part a long list appends (the trash rows, a section's rows) is timed with the layout it
     * causes, into `parts.into` while that is set.
     */
    const parts = { into: null };
    const insert = Element.prototype.insertAdjacentHTML;
    Element.prototype.insertAdjacentHTML = function timed(...a) {
      const s = now();
      insert.apply(this, a);
      if (!parts.into) return;
      layout();
      parts.into.push(now() - s);
    };
    /**
     * The time between frames while `count` frames pass: more than 16.7 ms means a frame's whole
     * work (script, style, layout, paint) did not fit in one.
     */
    const frameGaps = async (count, into) => {
      let last = await new Promise((r) => requestAnimationFrame(r));
      for (let k = 0; k < count; k += 1) {
        const at = await new Promise((r) => requestAnimationFrame(r));
        into.push(at - last);
        last = at;
      }
    };
    const frame = (work) => {
      const t0 = now();
      work();
      layout();
      return now() - t0;
    };
    const out = {
      trashShown: [],
      trashRows: [],
      trashLoad: [],
      trashParts: [],
      trashGaps: [],
      trashRestGaps: [],
      trashScrollGaps: [],
      selectAll: [],
      selectAllWork: [],
      moveWindow: [],
      move: [],
      moveWork: [],
      moveParts: [],
      moveGaps: [],
      write: [],
      readerFirst: [],
      readerOpenWork: [],
      readerScroll: [],
    };

    for (let r = 0; r < n; r += 1) {
      // Trash window: the rows in memory at once; the stored trash is read behind them. The page
      // behind comes to rest first (the reader's closing redraws the section, the last move's
      // toast counts down): every change under the window makes the compositor redraw its
      // backdrop blur.
      dismissAllToasts();
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const t0 = now();
      const opened = openTrashModal();
      layout();
      out.trashShown.push(now() - t0);
      out.trashRows.push((await frameEnd()) - t0);
      const tLoad = now();
      await opened;
      out.trashLoad.push(now() - tLoad);
      parts.into = out.trashParts;
      await frameGaps(16, out.trashGaps);
      // Once the window's opening (160 ms fade, 180 ms rise) is over.
      await frameGaps(16, out.trashRestGaps);
      // Reading down the list: further rows are drawn as it nears its end.
      const trashList = document.getElementById("trash-list");
      let last = await nextFrame();
      for (let k = 0; k < 30; k += 1) {
        trashList.scrollTop += 600;
        const at = await nextFrame();
        out.trashScrollGaps.push(at - last);
        last = at;
      }
      parts.into = null;
      closeTrashModal();
      await nextFrame();

      // Selecting all 1,000 notes of a section, once every row is drawn. The section is none of
      // the two the moves below take notes from and to.
      openSection("s_bench_001");
      selection.toggleSelectionMode(true);
      const list = document.querySelector("#items-container > div");
      while (list.childElementCount < findSectionById("s_bench_001").items.length)
        await nextFrame();
      await nextFrame();
      const tSel = now();
      out.selectAllWork.push(frame(() => selection.selectAllVisible()));
      out.selectAll.push((await frameEnd()) - tSel);
      selection.toggleSelectionMode(false);
      await nextFrame();

      // Moving 500 notes back and forth between two flat sections of 1,000.
      const [from, to] = r % 2 ? ["s_bench_003", "s_bench_000"] : ["s_bench_000", "s_bench_003"];
      openSection(from);
      selection.toggleSelectionMode(true);
      const items = findSectionById(from).items;
      selection.toggleItemSelection(items[0].id, 0, false);
      selection.toggleItemSelection(items[499].id, 499, true);
      const tWin = now();
      selection.openMoveModal();
      layout();
      out.moveWindow.push((await frameEnd()) - tWin);
      const choice = document.getElementById("move-target");
      choice.value = [...choice.options].find((o) =>
        o.textContent.includes(findSectionById(to).name),
      ).value;
      const tMove = now();
      out.moveWork.push(frame(() => selection.doMove()));
      parts.into = out.moveParts;
      out.move.push((await frameEnd()) - tMove);
      await frameGaps(8, out.moveGaps);
      parts.into = null;
      await window.__lastSave;
      await nextFrame();
      out.write.push(frame(() => persistSections()));
      await window.__lastSave;
      await nextFrame();

      // The reader on a 1,000-note section: the first chapters drawn, then reading down.
      const tRead = now();
      out.readerOpenWork.push(frame(() => openReader(findSectionById("s_bench_000"))));
      while (!document.querySelector(".reader-chapter.drawn")) await nextFrame();
      out.readerFirst.push((await frameEnd()) - tRead);
      window.__drawTimes.length = 0;
      const body = document.getElementById("reader-body");
      for (let k = 0; k < 60; k += 1) {
        const tScroll = now();
        body.scrollTop += 900;
        body.dispatchEvent(new Event("scroll"));
        layout();
        const scrolled = now() - tScroll;
        await nextFrame();
        await nextFrame();
        // The frame's work: the scroll itself plus the chapters drawn or emptied for it.
        const drawn = window.__drawTimes.splice(0).reduce((a, b) => a + b, 0);
        out.readerScroll.push(scrolled + drawn);
      }
      closeReader();
      await nextFrame();
    }
    return out;
  }, runs);

  console.log("");
  line("trash window, 2,000 entries: its frame of work", results.trashShown, 100);
  line("  to the first frame with rows", results.trashRows, 100);
  line("  the stored trash read behind them (wall time)", results.trashLoad, 1000);
  line("  time between frames, first 16 after opening", results.trashGaps, 16.7);
  line("  time between frames, the next 16", results.trashRestGaps, 16.7);
  line("  each further part of the rows: its work", results.trashParts, 16);
  line("  time between frames scrolling down 600 px", results.trashScrollGaps, 16.7);
  line("select all 1,000 notes: to the first frame", results.selectAll, 100);
  line("  its frame of work (within the first frame)", results.selectAllWork, 100);
  line("move window open (500 picked): to first frame", results.moveWindow, 100);
  line("move 500 notes: to the first frame", results.move, 100);
  line("  its frame of work (incl. the write's start)", results.moveWork, 100);
  line("  of which the notes' write (persistSections)", results.write, 100);
  line("  each further part of the rows left: its work", results.moveParts, 16);
  line("  time between frames while they are drawn", results.moveGaps, 16.7);
  line("reader on 1,000 notes: to first frame with text", results.readerFirst, 100);
  line("  opening's frame of work (within the first)", results.readerOpenWork, 100);
  line("  each frame while reading down (900 px)", results.readerScroll, 16);
} finally {
  await browser.close();
  await server.stop();
}
