// How the notes are kept on the device, so that a save writes only what changed: one record per
// note (its body with the embedded images taken out), one per image, one per section (its fields
// and, in place of its notes, their record keys), and the index record that lists the sections.
// The index is written last in the transaction that writes the rest, so it is what makes a set of
// records the device's notes.
import { createKeyer, headOf, isGrouped, isRecord } from "../merge/notebook-index.js";

export const LAYOUT_VERSION = 2;
/** Keys below the account's namespace. */
export const INDEX_KEY = "notes";
export const BASE_KEY = "notes/base";
export const SECTION_PREFIX = "notes/s/";
export const NOTE_PREFIX = "notes/n/";
export const IMAGE_PREFIX = "notes/i/";
const part = (key) => encodeURIComponent(key);
export const sectionKey = (key) => SECTION_PREFIX + part(key);
export const noteKey = (key) => NOTE_PREFIX + part(key);
export const imageKey = (key, i) => `${IMAGE_PREFIX}${part(key)}/${i}`;

// An entry of a list that is not a record is stored in place, wrapped.
const INLINE = "@inline";
const inline = (v) => ({ [INLINE]: v });
const isInline = (v) => isRecord(v) && INLINE in v;

// Embedded images large enough to be worth a record of their own.
const IMAGE_DATA = /data:image\/[a-z0-9.+-]+;base64,[a-z0-9+/=]{2048,}/gi;

/** A body as the text around its embedded images and the images: text[0] image[0] text[1] … */
export function splitImages(content) {
  const text = [];
  const images = [];
  let last = 0;
  for (const m of content.matchAll(IMAGE_DATA)) {
    text.push(content.slice(last, m.index));
    images.push(m[0]);
    last = m.index + m[0].length;
  }
  text.push(content.slice(last));
  return { text, images };
}

export function joinImages(text, images) {
  let out = text[0];
  for (let i = 0; i < images.length; i += 1) out += images[i] + text[i + 1];
  return out;
}

/** { record, images }: the note's record without its images, and the images in body order. */
export function encodeNote(note) {
  if (typeof note.content !== "string") return { record: { note }, images: [] };
  const { text, images } = splitImages(note.content);
  if (images.length === 0) return { record: { note }, images };
  return { record: { note: { ...note, content: null }, text }, images };
}

/** The note back from its record and images (null when an image record is missing). */
export function decodeNote(record, images) {
  if (!record.text) return record.note;
  if (images.length !== record.text.length - 1 || images.some((i) => typeof i !== "string"))
    return null;
  return { ...record.note, content: joinImages(record.text, images) };
}
export const imageCount = (record) => (record.text ? record.text.length - 1 : 0);

/**
 * The records of a notes list: { index, sections: Map key → section record, notes: Map key →
 * note }. A section record is the section's fields with its notes (or its groups' notes) given
 * by their record keys; an entry of a list that is not a record is kept in place, wrapped.
 */
export function layoutOf(list) {
  const keys = { section: createKeyer(), note: createKeyer() };
  const notes = new Map();
  const sections = new Map();
  const items = (list) =>
    (Array.isArray(list) ? list : []).map((n) => {
      if (!isRecord(n)) return inline(n);
      const key = keys.note(n);
      notes.set(key, n);
      return key;
    });
  const order = (Array.isArray(list) ? list : []).map((s) => {
    if (!isRecord(s)) return inline(s);
    const key = keys.section(s);
    const record = headOf(s, ["items", "groups"]);
    if (isGrouped(s)) {
      record.groups = (Array.isArray(s.groups) ? s.groups : []).map((g) => {
        if (!isRecord(g)) return inline(g);
        const groupRecord = headOf(g, ["items"]);
        if ("items" in g) groupRecord.items = items(g.items);
        return groupRecord;
      });
    } else if ("items" in s) record.items = items(s.items);
    for (const k of Object.keys(record)) if (record[k] === undefined) delete record[k];
    sections.set(key, record);
    return key;
  });
  return { index: { v: LAYOUT_VERSION, sections: order }, sections, notes };
}

/**
 * The notes list from its records: `sectionOf(key)` and `noteOf(key)` give a stored record's
 * content or undefined. Missing records are left out and counted in `missing`.
 */
export function listFromLayout(index, sectionOf, noteOf) {
  let missing = 0;
  const items = (keys) =>
    keys
      .map((k) => {
        if (typeof k !== "string") return k[INLINE];
        const note = noteOf(k);
        if (note === undefined) missing += 1;
        return note;
      })
      .filter((n) => n !== undefined);
  const list = index.sections
    .map((k) => {
      if (typeof k !== "string") return k[INLINE];
      const record = sectionOf(k);
      if (record === undefined) {
        missing += 1;
        return undefined;
      }
      const section = { ...record };
      if (Array.isArray(record.items)) section.items = items(record.items);
      if (Array.isArray(record.groups))
        section.groups = record.groups.map((g) => {
          if (isInline(g)) return g[INLINE];
          return Array.isArray(g.items) ? { ...g, items: items(g.items) } : g;
        });
      return section;
    })
    .filter((s) => s !== undefined);
  return { list, missing };
}

/** The note keys a section record refers to. */
export function noteKeysOf(record) {
  const keys = [];
  const add = (list) => {
    for (const k of Array.isArray(list) ? list : []) if (typeof k === "string") keys.push(k);
  };
  add(record.items);
  for (const g of Array.isArray(record.groups) ? record.groups : []) add(g?.items);
  return keys;
}
