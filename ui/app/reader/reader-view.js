// The reader layer: a book's chapters one after another, the progress line and text, and the top
// bar that hides while reading down. A chapter is drawn only while it is near the visible part
// (the others hold their place at an estimated or measured height), so long books open at once.

import { sanitizeHtml } from "../content/sanitize.js";
import { escapeHtml } from "../rules/text.js";
import { byId } from "../widgets/dom.js";
import { t } from "../widgets/interface-text.js";
import {
  barHiddenAfter,
  chapterLabel,
  chapterTitle,
  isBlankMarkup,
  readingProgress,
} from "./reader-rules.js";

// Chapters this far above or below the visible part are drawn; farther ones are emptied.
const NEAR_MARGIN = "1400px 0px";
const BAR_HIDDEN = "reader-bar-hidden";

const state = { book: null, lastTop: 0, frame: 0, observer: null };

// The chapters are a region the interface translation skips (they hold user content), so the
// reader's own texts there are translated as they are written.

const layer = () => byId("book-reader-view");
const body = () => byId("reader-body");
const content = () => byId("reader-content");

export const isReaderShown = () => layer()?.hidden === false;

function drawChapter(article) {
  const position = Number(article.dataset.index);
  const note = state.book.notes[position];
  const html = sanitizeHtml(note?.content ?? "");
  const text = isBlankMarkup(html)
    ? `<p class="reader-placeholder">${escapeHtml(t("(Bu öğe henüz yazılmamış.)"))}</p>`
    : `<div class="reader-text">${html}</div>`;
  article.innerHTML =
    `<div class="reader-chapter-label">${escapeHtml(t(chapterLabel(position + 1, state.book.grid)))}</div>` +
    `<h2 class="reader-chapter-title">${escapeHtml(chapterTitle(note))}</h2>${text}`;
  article.style.height = "";
  article.classList.add("drawn");
}

/**
 * A chapter far from view gives its markup back and keeps its measured height in its place (the
 * observer's measure, so emptying many chapters forces no layout between them).
 */
function emptyChapter(article, height) {
  article.style.height = `${height}px`;
  article.replaceChildren();
  article.classList.remove("drawn");
}

// The chapters of the first screen are drawn with the book, so its first frame already has text
// (the observer would draw them only a frame later); at most this many.
const FIRST_SCREEN_CHAPTERS = 8;

function drawFirstScreen() {
  const screenBottom = body().getBoundingClientRect().bottom;
  const articles = content().children;
  for (let i = 0; i < Math.min(FIRST_SCREEN_CHAPTERS, articles.length); i += 1) {
    drawChapter(articles[i]);
    if (articles[i].getBoundingClientRect().bottom >= screenBottom) break;
  }
}

function stopObserving() {
  state.observer?.disconnect();
  state.observer = null;
}

function observeChapters() {
  state.observer = new IntersectionObserver(
    (records) => {
      for (const { target, isIntersecting, boundingClientRect } of records) {
        const drawn = target.classList.contains("drawn");
        if (isIntersecting && !drawn) drawChapter(target);
        else if (!isIntersecting && drawn) emptyChapter(target, boundingClientRect.height);
      }
      // Drawn chapters replace estimated heights: the book's length, and so the progress, changed.
      // Read at the next frame rather than here, where it would force a layout of its own.
      state.frame ||= requestAnimationFrame(onFrame);
    },
    { root: body(), rootMargin: NEAR_MARGIN },
  );
  for (const article of content().children) state.observer.observe(article);
}

export function updateReaderProgress() {
  const scroller = body();
  const percent = readingProgress(scroller.scrollTop, scroller.scrollHeight, scroller.clientHeight);
  byId("reader-progress").textContent = `${percent}%`;
  byId("reader-progress-bar").style.width = `${percent}%`;
}

/** Shows `book` (from `readerBook`) from its first chapter with the top bar in view. */
export function showBook(book) {
  stopObserving();
  state.book = book;
  byId("reader-book-title").textContent = book.heading;
  if (book.notes.length === 0) {
    content().innerHTML = `<p class="reader-empty">${escapeHtml(t("Henüz öğe yok."))}</p>`;
  } else {
    let places = "";
    for (let i = 0; i < book.notes.length; i += 1)
      places += `<article class="reader-chapter" data-index="${i}"></article>`;
    content().innerHTML = places;
  }
  const view = layer();
  view.hidden = false;
  view.classList.remove(BAR_HIDDEN);
  body().scrollTop = 0;
  state.lastTop = 0;
  if (book.notes.length > 0) {
    drawFirstScreen();
    observeChapters();
  }
  updateReaderProgress();
  body().focus({ preventScroll: true });
}

export function hideBook() {
  stopObserving();
  cancelAnimationFrame(state.frame);
  state.frame = 0;
  state.book = null;
  layer().hidden = true;
  content().replaceChildren();
}

function onFrame() {
  state.frame = 0;
  if (!isReaderShown()) return;
  updateReaderProgress();
  const top = body().scrollTop;
  const view = layer();
  view.classList.toggle(
    BAR_HIDDEN,
    barHiddenAfter(state.lastTop, top, view.classList.contains(BAR_HIDDEN)),
  );
  state.lastTop = top;
}

/** Wired once: `close()` for the back button, `openLink(address)` for a link in a chapter. */
export function bindReaderView({ close, openLink }) {
  byId("btn-exit-reader").addEventListener("click", close);
  body().addEventListener(
    "scroll",
    () => {
      state.frame ||= requestAnimationFrame(onFrame);
    },
    { passive: true },
  );
  body().addEventListener("click", (event) => {
    const target = event.target instanceof Element ? event.target : null;
    const link = target?.closest("a[href]");
    if (link && content().contains(link)) {
      event.preventDefault();
      openLink(link.getAttribute("href"));
      return;
    }
    if (link) return;
    // A tap shows or hides the top bar, unless it ends a text selection.
    if (String(globalThis.getSelection?.() ?? "") !== "") return;
    layer().classList.toggle(BAR_HIDDEN);
    state.lastTop = body().scrollTop;
  });
}
