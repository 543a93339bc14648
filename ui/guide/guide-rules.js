// The guide window's rules: which content table, the topics' anchors and labels, which topic the
// reader is in, and what the PDF button says after a save. Pure: no page.

/** The English table in English when it exists, else the Turkish one (null when neither). */
export const chooseContent = (lang, turkish, english) =>
  (lang === "en" && english?.sections?.length ? english : turkish) ?? null;

export const topicAnchor = (topic, index) => `guide-sec-${topic?.id || index}`;

export const topicLabel = (topic, index, lang) =>
  topic?.title || `${lang === "en" ? "Section" : "Bölüm"} ${index + 1}`;

/** Shown as the one topic when a table has none. */
export const MISSING_CONTENT = {
  tr: {
    title: "Kılavuz hazırlanıyor",
    text: "Bu sürümde kılavuz içeriği bulunamadı. PDF dosyasını indirerek okuyabilirsin.",
  },
  en: {
    title: "Guide is being prepared",
    text: "Guide content was not found in this version. You can download the PDF.",
  },
};

// The topic being read is the last one whose top lies at or above a line this far below the top.
export const FOLLOW_OFFSET_PX = 48;
export const JUMP_OFFSET_PX = 6;

/** Index of the topic being read, from the topics' tops (ascending) and the scroll position. */
export function currentTopic(tops, scrollTop) {
  const line = scrollTop + FOLLOW_OFFSET_PX;
  let current = 0;
  for (let i = 0; i < tops.length; i += 1) {
    if (tops[i] <= line) current = i;
    else break;
  }
  return current;
}

/** Where the body scrolls to bring a topic whose top is `top` into view. */
export const jumpTarget = (top) => Math.max(0, top - JUMP_OFFSET_PX);

export const SAVED_MS = 2200;
export const FAILED_MS = 2400;

/**
 * What the PDF button shows after a save: `{ label, restoreAfter }`; a null label restores the
 * earlier one at once, `restoreAfter` is the wait before restoring otherwise.
 */
export function afterSave(result) {
  if (result?.ok) return { label: "Kaydedildi ✓", restoreAfter: SAVED_MS };
  if (result?.canceled) return { label: null, restoreAfter: 0 };
  return { label: "Kaydedilemedi", restoreAfter: FAILED_MS };
}
