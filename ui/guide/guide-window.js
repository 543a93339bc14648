// The guide window (`VeloraGuide`): eight topics from the content table of the interface language,
// a topic list that follows the reading, its own keys while shown, and saving the guide as PDF.
// Topic list and body come from the content table and are never run through the translator.

import { escapeHtml } from "../app/rules/text.js";
import {
  MISSING_CONTENT,
  afterSave,
  chooseContent,
  currentTopic,
  jumpTarget,
  topicAnchor,
  topicLabel,
} from "./guide-rules.js";

const FOCUS_AFTER_MS = 40;
const FOCUSABLE =
  'button:not([disabled]):not([hidden]), [href], input:not([disabled]), [tabindex]:not([tabindex="-1"])';

/**
 * `content`: `{ tr, en }` content tables (either may be missing); `lang`: the interface language;
 * `t`: the interface's translation of a Turkish text; `getSave()`: the facade's `saveGuidePdf`, or
 * nothing where saving is not offered. Returns the facade, or null without the Turkish table.
 */
export function createGuide({ doc, win, content, lang, t = (text) => text, getSave }) {
  const $ = (id) => doc.getElementById(id);
  const modal = $("guide-modal");
  if (!content?.tr || !modal) return null;
  const data = chooseContent(lang, content.tr, content.en);
  const toc = $("guide-toc");
  const body = $("guide-body");
  const download = $("guide-download");
  const downloadLabel = download.querySelector("span") ?? download;

  let rendered = false;
  let returnFocus = null;
  let topics = []; // { button, article }
  let active = -1;
  let followPending = false;

  function markActive(index) {
    active = index;
    topics.forEach(({ button }, i) => {
      button.classList.toggle("active", i === index);
      if (i === index) button.setAttribute("aria-current", "true");
      else button.removeAttribute("aria-current");
    });
    const button = topics[index]?.button;
    // In the narrow layout the list is a horizontal strip: keep the active topic in sight.
    if (button && toc.scrollWidth > toc.clientWidth) {
      toc.scrollLeft = button.offsetLeft - (toc.clientWidth - button.offsetWidth) / 2;
    }
  }

  function missingTopic(which) {
    const text = MISSING_CONTENT[which];
    return { title: text.title, html: `<p>${escapeHtml(text.text)}</p>` };
  }

  function render() {
    if (rendered) return;
    rendered = true;
    const list = data.sections?.length
      ? data.sections
      : [{ id: "", ...missingTopic(lang === "en" ? "en" : "tr") }];
    toc.replaceChildren();
    body.replaceChildren();
    topics = list.map((topic, i) => {
      const article = doc.createElement("section");
      article.className = "guide-topic";
      article.id = topicAnchor(topic, i);
      // The topic's HTML is the application's own, made at build time from the guide's source.
      article.innerHTML = `<h2>${escapeHtml(topicLabel(topic, i, lang))}</h2>${topic.html ?? ""}`;
      const button = doc.createElement("button");
      button.type = "button";
      button.className = "guide-toc-item";
      button.textContent = topicLabel(topic, i, lang);
      button.addEventListener("click", () => {
        body.scrollTop = jumpTarget(article.offsetTop);
        markActive(i);
      });
      toc.append(button);
      body.append(article);
      return { button, article };
    });
    markActive(0);
  }

  function follow() {
    if (followPending) return;
    followPending = true;
    win.requestAnimationFrame(() => {
      followPending = false;
      const index = currentTopic(
        topics.map(({ article }) => article.offsetTop),
        body.scrollTop,
      );
      if (index !== active) markActive(index);
    });
  }

  const isOpen = () => !modal.hidden;

  function open(opts = {}) {
    render();
    returnFocus = doc.activeElement;
    $("guide-welcome").hidden = !opts.welcome;
    modal.hidden = false;
    doc.body.classList.add("guide-open");
    body.scrollTop = 0;
    markActive(0);
    win.setTimeout(() => {
      if (!isOpen()) return;
      $("guide-close").focus({ preventScroll: true });
      body.focus({ preventScroll: true });
    }, FOCUS_AFTER_MS);
  }

  function close() {
    if (!isOpen()) return;
    modal.hidden = true;
    doc.body.classList.remove("guide-open");
    if (returnFocus?.isConnected && typeof returnFocus.focus === "function") {
      returnFocus.focus({ preventScroll: true });
    }
    returnFocus = null;
  }

  function cycleFocus(event) {
    const items = [...modal.querySelectorAll(FOCUSABLE)].filter((el) => el.offsetParent !== null);
    if (items.length === 0) return;
    const at = items.indexOf(doc.activeElement);
    const next = event.shiftKey
      ? at <= 0
        ? items.length - 1
        : at - 1
      : at === -1 || at === items.length - 1
        ? 0
        : at + 1;
    items[next].focus();
  }

  async function savePdf() {
    const save = getSave?.();
    if (typeof save !== "function") {
      if (!body.querySelector(".guide-note")) {
        const note = doc.createElement("p");
        note.className = "guide-note";
        note.textContent = t("PDF kaydetme bu ortamda kullanılamıyor.");
        body.prepend(note);
      }
      return;
    }
    const earlier = downloadLabel.textContent;
    const restore = () => {
      downloadLabel.textContent = earlier;
      download.disabled = false;
    };
    download.disabled = true;
    downloadLabel.textContent = "Hazırlanıyor…";
    let result;
    try {
      result = await save(lang === "en" ? "en" : "tr");
    } catch {
      restore();
      return;
    }
    const { label, restoreAfter } = afterSave(result);
    if (label === null) {
      restore();
      return;
    }
    downloadLabel.textContent = label;
    win.setTimeout(restore, restoreAfter);
  }

  // Taken before any other handler and not passed on while the guide is shown.
  win.addEventListener(
    "keydown",
    (event) => {
      if (!isOpen()) return;
      if (event.key === "Escape") {
        event.preventDefault();
        event.stopImmediatePropagation();
        close();
      } else if (event.key === "Tab") {
        event.preventDefault();
        event.stopImmediatePropagation();
        cycleFocus(event);
      }
    },
    true,
  );
  modal.addEventListener("click", (event) => {
    if (event.target === modal) close();
  });
  $("guide-close").addEventListener("click", close);
  $("guide-done").addEventListener("click", close);
  download.addEventListener("click", savePdf);
  body.addEventListener("scroll", follow, { passive: true });

  return {
    open,
    close,
    isOpen,
    get data() {
      return data;
    },
    render,
  };
}
