// Interface language (`VeloraI18n`). The interface is written in Turkish; this module settles the
// language and locale tag of the page and binds the language buttons. The English dictionary and
// the page translator plug into `t` and `apply`.

export const LANG_KEY = "velora_lang";

/** A stored `tr` or `en` wins; anything else leaves the interface in Turkish. */
export function resolveLang(stored) {
  return stored === "en" || stored === "tr" ? stored : "tr";
}

export const localeFor = (lang) => (lang === "en" ? "en-US" : "tr-TR");

function readStored(storage) {
  try {
    return storage.getItem(LANG_KEY);
  } catch {
    return null;
  }
}

export function createI18n({
  doc = globalThis.document,
  storage = globalThis.localStorage,
  reload = () => globalThis.location.reload(),
} = {}) {
  const lang = resolveLang(readStored(storage));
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

  function apply() {
    for (const button of doc.querySelectorAll("[data-set-lang]")) {
      button.setAttribute("aria-pressed", String(button.dataset.setLang === lang));
      button.classList.toggle("active", button.dataset.setLang === lang);
      if (button.dataset.langBound) continue;
      button.dataset.langBound = "1";
      button.addEventListener("click", () => setLang(button.dataset.setLang));
    }
  }

  return { lang, locale: localeFor(lang), t: (text) => text, setLang, apply };
}
