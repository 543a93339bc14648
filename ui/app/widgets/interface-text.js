// Interface texts drawn inside regions the page translator passes over (a book's pages, a
// confirmation's subject) go through the interface language here; elsewhere the translator does it.

/** The text in the interface language: as given in Turkish, the English otherwise. */
export const t = (text) => globalThis.VeloraI18n?.t?.(text) ?? text;
