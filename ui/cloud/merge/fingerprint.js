// What a merge needs to remember of the notes as they were when this device and the backend last
// agreed (the base): every section's and group's fields, and per note a fingerprint of its fields
// apart from the body, of its body, and where it lived. With it a merge tells a record changed on
// one side from one changed on both, and one deleted on one side from one created on the other.
import { contentHash } from "./content-hash.js";
import { indexNotebook, keyedObject } from "./notebook-index.js";

/**
 * [fields, body]: fingerprints of a note's fields other than `content` and `updatedAt` (so a
 * rename on one device and typing on the other are two separate changes) and of its body.
 */
export function noteParts(note) {
  const rest = keyedObject();
  for (const key of Object.keys(note))
    if (key !== "content" && key !== "updatedAt") rest[key] = note[key];
  const { content } = note;
  const body = typeof content === "string" ? content : JSON.stringify(content ?? null);
  return [contentHash(JSON.stringify(rest)), contentHash(body)];
}

/**
 * `noteParts` remembered per note object, for a caller whose note objects never change once
 * made (the persistence worker replaces a note, it never edits one).
 */
export function cachedNoteParts() {
  const cache = new WeakMap();
  return (note) => {
    let parts = cache.get(note);
    if (!parts) {
      parts = noteParts(note);
      cache.set(note, parts);
    }
    return parts;
  };
}

/** The trash part of a base: each entry's id and a fingerprint of the entry. */
export function trashBaseOf(trashItems) {
  const trash = keyedObject();
  for (const entry of Array.isArray(trashItems) ? trashItems : [])
    if (typeof entry?.id === "string") trash[entry.id] = contentHash(JSON.stringify(entry));
  return trash;
}

/** The base of a notes list and trash list, as plain JSON-able data. */
export function baseOf(sections, trashItems, parts = noteParts) {
  const index = indexNotebook(sections);
  const base = {
    sections: keyedObject(),
    groups: keyedObject(),
    notes: keyedObject(),
    trash: trashBaseOf(trashItems),
  };
  for (const [key, s] of index.sections) base.sections[key] = s.head;
  for (const [key, g] of index.groups) base.groups[key] = [g.section, g.head];
  for (const [key, n] of index.notes)
    base.notes[key] = [...parts(n.rec), n.section, n.group, Number(n.rec.updatedAt) || 0];
  return JSON.parse(JSON.stringify(base));
}
