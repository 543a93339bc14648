// Interface language (`VeloraI18n`). The interface is written in Turkish; in English every
// displayed Turkish text is looked up in the English dictionaries at run time: the page once at
// start, then whatever is added or changes, and the platform's message boxes. The language is
// fixed for the life of the page: choosing another stores it and reloads.

import {
  createLookup,
  createTemplates,
  translateAttributeValue,
  translateText,
} from "./dictionary.js";
import { ATTR, EN, MESSAGES } from "./en/index.js";
import { wrapMessageBoxes } from "./message-boxes.js";
import { createPageTranslator } from "./page-translator.js";
import { reloadAfterSave } from "../shared/reload-after-save.js";

export const LANG_KEY = "velora_lang";

/** The platform's preferred language decides when nothing is stored: Turkish only for `tr…`. */
export function platformLang(preferred) {
  if (!preferred) return "tr";
  return String(preferred).toLowerCase().startsWith("tr") ? "tr" : "en";
}

/** A stored `tr` or `en` wins; anything else leaves the choice to the platform. */
export function resolveLang(stored, preferred) {
  return stored === "en" || stored === "tr" ? stored : platformLang(preferred);
}

export const localeFor = (lang) => (lang === "en" ? "en-US" : "tr-TR");

function readStored(storage) {
  try {
    return storage.getItem(LANG_KEY);
  } catch {
    return null;
  }
}

let lookup = null;
let attrLookup = null;
let templates = null;

function prepare() {
  lookup ??= createLookup(EN);
  attrLookup ??= createLookup(ATTR);
  templates ??= createTemplates(MESSAGES);
}

// A list draws the same few texts a thousand times ("12 kelime", "Sil"): each is worked out once.
// The memory is bounded; past the bound it starts again.
const MEMO_LIMIT = 20000;

function memoized(work) {
  const memo = new Map();
  return (text) => {
    let result = memo.get(text);
    if (result === undefined && !memo.has(text)) {
      prepare();
      result = work(text);
      if (memo.size >= MEMO_LIMIT) memo.clear();
      memo.set(text, result);
    }
    return result;
  };
}

const HAS_LETTER = /\p{L}/u;

/** English of a displayed Turkish text (the text itself when the dictionaries have none). */
export const toEnglish = memoized((text) =>
  // Every entry has a letter in it: numbers and marks ("×", "12") stay as they are.
  typeof text === "string" && HAS_LETTER.test(text) ? translateText(text, lookup, templates) : text,
);

/** English of an attribute value, or null when it stays as it is. */
export const attributeToEnglish = memoized((value) =>
  translateAttributeValue(value, attrLookup, lookup, templates),
);

export function createI18n({
  win = globalThis,
  doc = globalThis.document,
  storage = globalThis.localStorage,
  preferred = globalThis.navigator?.language,
  reload = () => reloadAfterSave(globalThis),
} = {}) {
  const lang = resolveLang(readStored(storage), preferred);
  const english = lang === "en";
  doc.documentElement.lang = lang;
  doc.documentElement.dataset.lang = lang;

  function setLang(next) {
    if (next !== "tr" && next !== "en") return;
    try {
      storage.setItem(LANG_KEY, next);
    } catch {
      return;
    }
    reload();
  }

  const t = (text) => (english && typeof text === "string" ? toEnglish(text) : text);

  let started = false;
  function startOnce() {
    if (started) return;
    started = true;
    // One listener serves every language button, also those a window draws later.
    doc.addEventListener("click", (event) => {
      const button = event.target instanceof win.Element && event.target.closest("[data-set-lang]");
      if (button) setLang(button.dataset.setLang);
    });
    if (!english) return;
    wrapMessageBoxes(win, toEnglish);
    createPageTranslator({ translate: toEnglish, translateAttribute: attributeToEnglish }).start(
      doc.body,
    );
  }

  /** Marks the language buttons on the page and, the first time, starts the translation. */
  function apply() {
    for (const button of doc.querySelectorAll("[data-set-lang]")) {
      const active = button.dataset.setLang === lang;
      button.setAttribute("aria-pressed", String(active));
      button.classList.toggle("active", active);
    }
    startOnce();
  }

  return { lang, locale: localeFor(lang), t, setLang, apply };
}
