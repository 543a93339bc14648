// The reader in Chromium: a section's notes as chapters in list order, the progress following the
// scroll, the top bar hiding on a flick down, links handed to the facade, back and Escape.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openSignedIn, useServerAndBrowser } from "../../fixture.js";
import { flatSection, group, groupedSection, note, putNotes, textsOf } from "../notes-fixture.js";

let page;
const env = useServerAndBrowser({
  async setUp() {
    ({ page } = await openSignedIn(env, "okur@ornek.com"));
  },
});

const paragraph = "Uzun bir okuma metni, satır satır ilerler. ".repeat(30);
const CHAPTERS = 40;

const nextFrame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));

/** Scrolls the reader's body to `top` and waits until the frame after the scroll was handled. */
async function scrollReader(top) {
  await page.evaluate((y) => {
    document.getElementById("reader-body").scrollTop = y;
  }, top);
  await nextFrame();
  await nextFrame();
}

/** The progress shown, and the one the body's scroll position gives at this moment. */
const progress = () =>
  page.evaluate(() => {
    const body = document.getElementById("reader-body");
    const max = body.scrollHeight - body.clientHeight;
    return {
      shown: document.getElementById("reader-progress").textContent,
      bar: document.getElementById("reader-progress-bar").style.width,
      expected: `${Math.round((body.scrollTop / max) * 100)}%`,
    };
  });

const barHidden = () =>
  page.$eval("#book-reader-view", (el) => el.classList.contains("reader-bar-hidden"));

test("a section reads as a book: chapters in list order, progress follows the scroll, back closes", async () => {
  const notes = Array.from({ length: CHAPTERS }, (_, i) =>
    note(`i${i}`, {
      title: `Konu ${i + 1}`,
      content:
        i === 1
          ? "<p></p>"
          : `<p>${paragraph}</p><p><a href="https://ornek.com/${i}">bağlantı</a></p>`,
    }),
  );
  await putNotes(page, [flatSection("s_a", "Dersler", notes)]);
  await page.click("#btn-section-more");
  await page.click("#btn-read-section");
  await page.waitForSelector("#book-reader-view:not([hidden]) .reader-chapter.drawn");

  assert.equal(await page.textContent("#reader-book-title"), "📚 Dersler");
  assert.equal(await page.locator(".reader-chapter").count(), CHAPTERS);
  const labels = await textsOf(page, ".reader-chapter.drawn .reader-chapter-label");
  const titles = await textsOf(page, ".reader-chapter.drawn .reader-chapter-title");
  assert.ok(titles.length >= 2 && titles.length < CHAPTERS, "only chapters near view are drawn");
  assert.deepEqual(
    labels,
    titles.map((_, i) => `Öğe ${i + 1}`),
  );
  assert.deepEqual(
    titles,
    titles.map((_, i) => `Konu ${i + 1}`),
  );
  assert.equal(
    await page.textContent('.reader-chapter[data-index="1"] .reader-placeholder'),
    "(Bu öğe henüz yazılmamış.)",
  );
  assert.equal(await page.textContent("#reader-progress"), "0%");
  assert.equal(await barHidden(), false);

  for (const top of [900, 4000, 2500]) {
    await scrollReader(top);
    const p = await progress();
    assert.equal(p.shown, p.expected, `at ${top}`);
    assert.equal(p.bar, p.expected);
  }
  assert.equal(await barHidden(), false, "a flick up shows the top bar");
  await scrollReader(3000);
  assert.equal(await barHidden(), true, "a flick down hides it");

  // Chapters far below are drawn as the reader gets there, in list order.
  await scrollReader(1e7);
  await page.waitForSelector(`.reader-chapter[data-index="${CHAPTERS - 1}"].drawn`);
  await scrollReader(1e7);
  assert.equal((await progress()).shown, "100%");
  assert.equal(
    await page.textContent(`.reader-chapter[data-index="${CHAPTERS - 1}"] .reader-chapter-title`),
    `Konu ${CHAPTERS}`,
  );

  // A link goes out through the facade, not into the window.
  await page.evaluate(() => {
    window.__opened = [];
    window.api.openExternal = async (href) => window.__opened.push(href);
  });
  await page.click(`.reader-chapter[data-index="${CHAPTERS - 1}"] a`);
  assert.deepEqual(await page.evaluate(() => window.__opened), [
    `https://ornek.com/${CHAPTERS - 1}`,
  ]);
  assert.equal(await page.isVisible("#book-reader-view"), true);

  // The bar is hidden after reading down; a tap beside the text brings it back.
  assert.equal(await barHidden(), true);
  await page.click("#reader-body", { position: { x: 12, y: 400 } });
  assert.equal(await barHidden(), false);
  await page.click("#btn-exit-reader");
  assert.equal(await page.isVisible("#book-reader-view"), false);
  assert.equal(await page.locator(".reader-chapter").count(), 0);
});

test("a group's book, a short book at 100%, an empty one, and Escape", async () => {
  await putNotes(page, [
    groupedSection(
      "s_k",
      "Kitaplar",
      [group("g1", "Roman", [note("r1", { title: "Giriş" })]), group("g2", "Boş", [], 1)],
      { type: "grid", icon: "✍️" },
    ),
  ]);
  await page.click('.group-card[data-id="g1"]');
  await page.click("#btn-group-more");
  await page.click("#btn-read-group");
  await page.waitForSelector(".reader-chapter.drawn");
  assert.equal(await page.textContent("#reader-book-title"), "✍️ Roman — Kitaplar");
  assert.deepEqual(await textsOf(page, ".reader-chapter-label"), ["Bölüm 1"]);
  await page.waitForFunction(
    () => document.getElementById("reader-progress").textContent === "100%",
  );
  await page.keyboard.press("Escape");
  assert.equal(await page.isVisible("#book-reader-view"), false);

  await page.click("#btn-back-to-section");
  await page.click('.group-card[data-id="g2"]');
  await page.click("#btn-group-more");
  await page.click("#btn-read-group");
  assert.equal(await page.textContent("#reader-content"), "Henüz öğe yok.");
  await page.click("#btn-exit-reader");
});
