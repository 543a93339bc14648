// The figures of the statistics window, counted over every section (hidden ones too), and the
// cards and note line that show them. Nothing here touches the page.

import { formatCount, noteText, noteWordCount, readingMinutes } from "../content/note-text.js";

const listOf = (v) => (Array.isArray(v) ? v : []);
// The range a Date can show; an edit time outside it is not a time.
const LATEST_TIME = 8.64e15;
const isTime = (v) => typeof v === "number" && Math.abs(v) <= LATEST_TIME;
// "<img" as a whole tag name, in any case: not "<imgx", but "<IMG>", "<img/>" and "<img src".
const IMAGE_TAG = /<img(?![^\s/>])/gi;

export function countImages(content) {
  if (typeof content !== "string") return 0;
  return content.match(IMAGE_TAG)?.length ?? 0;
}

// A note's image count is kept while its content stays the same: the content holds the images
// themselves, and reading all of them again at every opening would take long.
const imageCounts = new WeakMap();

function imagesOf(item) {
  const kept = imageCounts.get(item);
  if (kept && kept.content === item.content) return kept.images;
  const images = countImages(item.content);
  imageCounts.set(item, { content: item.content, images });
  return images;
}

const COUNTING = "…";

function notesOf(section) {
  if (section?.structure === "grouped")
    return listOf(section.groups).flatMap((group) => listOf(group?.items));
  return listOf(section?.items);
}

/**
 * Counts the figures over the whole notes list into `stats` (`hiddenSections` is the settings
 * record's map). The ones the list itself gives (sections, notes, groups, hidden sections, the last
 * edit) are there before the first step; each note's words, characters and images follow, one note
 * per step. `stats.counting` is true until the last step.
 */
export function* countStats(sections, hiddenSections, stats) {
  Object.assign(stats, {
    sections: 0,
    hidden: 0,
    groups: 0,
    notes: 0,
    words: 0,
    characters: 0,
    images: 0,
    lastEdited: null,
    counting: true,
  });
  const hidden = hiddenSections && typeof hiddenSections === "object" ? hiddenSections : {};
  const notes = [];
  for (const section of listOf(sections)) {
    if (!section) continue;
    stats.sections += 1;
    if (hidden[section.id] === true) stats.hidden += 1;
    if (section.structure === "grouped") stats.groups += listOf(section.groups).length;
    for (const item of notesOf(section)) {
      if (!item || typeof item !== "object") continue;
      notes.push(item);
      const at = item.updatedAt;
      if (isTime(at) && (stats.lastEdited === null || at > stats.lastEdited)) stats.lastEdited = at;
    }
  }
  stats.notes = notes.length;
  for (const item of notes) {
    yield;
    stats.words += noteWordCount(item);
    stats.characters += noteText(item).length;
    stats.images += imagesOf(item);
  }
  stats.counting = false;
}

/**
 * Counts each note's words, characters and images ahead, one note per step, while the window is
 * idle: opening the window then only adds them up.
 */
export function* prepareStats(sections) {
  for (const section of listOf(sections)) {
    for (const item of notesOf(section)) {
      if (!item || typeof item !== "object") continue;
      noteWordCount(item);
      imagesOf(item);
      yield;
    }
  }
}

/**
 * The eight cards, in order: label, shown value, and whether the value is in the accent colour.
 * While the notes' bodies are still being counted their figures show "…".
 */
export function statCards(stats, locale) {
  const counted = (value) => (stats.counting ? COUNTING : value);
  const n = (value) => formatCount(value, locale);
  // `count` is the figure a label agrees with where the interface's language has plurals.
  const card = (label, value, { accent = false, waits = false } = {}) => ({
    label,
    value: waits ? counted(n(value)) : n(value),
    accent,
    count: waits && stats.counting ? null : value,
  });
  return [
    card("Bölüm", stats.sections, { accent: true }),
    card("Not", stats.notes, { accent: true }),
    card("Grup", stats.groups),
    card("Kelime", stats.words, { waits: true }),
    card("Karakter", stats.characters, { waits: true }),
    card("Görsel", stats.images, { waits: true }),
    {
      label: "Toplam okuma",
      value: counted(`~${n(readingMinutes(stats.words))} dk`),
      accent: false,
      count: null,
    },
    card("Gizli bölüm", stats.hidden),
  ];
}

/** "Son düzenleme: " and the time in the locale's date and time format, or the no-edits line. */
export function lastEditedLine(stats, locale) {
  if (stats.lastEdited === null) return "Henüz düzenlenmiş bir not yok.";
  const when = new Date(stats.lastEdited).toLocaleString(locale, {
    dateStyle: "medium",
    timeStyle: "short",
  });
  return `Son düzenleme: ${when}`;
}
