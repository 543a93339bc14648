// Pure rules of the version history: when a version is recorded, what of a note it keeps, and
// which versions pruning lets go. No storage here.
import { quickHash } from "../store/quick-hash.js";

const MINUTE = 60 * 1000;
const DAY = 24 * 60 * MINUTE;

/** Saves of a note within this long after its newest version fold into that version. */
export const FOLD_MS = 10 * MINUTE;
export const KEEP_MS = 365 * DAY;
export const MAX_BYTES = 200 * 1024 * 1024;

/**
 * Why a version was recorded: a save after the fold time, the editor closing a note it changed,
 * another device's text replacing it, a restore (of a version or a backup) replacing it, the note
 * going to the trash.
 */
export const REASONS = Object.freeze(["save", "close", "merge", "restore", "trash"]);

const isRecord = (v) => v !== null && typeof v === "object" && !Array.isArray(v);
const listOf = (v) => (Array.isArray(v) ? v : []);

function addNotes(into, items) {
  for (const n of listOf(items))
    if (isRecord(n) && typeof n.id === "string" && n.id !== "") into.set(n.id, n);
}

/** Map id → note of a notes value `{ sections }` (empty for anything else). */
export function notesOf(value) {
  const notes = new Map();
  for (const s of listOf(value?.sections)) {
    if (!isRecord(s)) continue;
    addNotes(notes, s.items);
    for (const g of listOf(s.groups)) if (isRecord(g)) addNotes(notes, g.items);
  }
  return notes;
}

/** Map id → note of every note held by the trash's entries (notes, groups, sections). */
export function trashNotesOf(trash) {
  const notes = new Map();
  for (const entry of listOf(trash?.items)) {
    const p = entry?.payload;
    if (!isRecord(p)) continue;
    if (entry.type === "section") notesOf({ sections: [p] }).forEach((n, id) => notes.set(id, n));
    else if (entry.type === "group") addNotes(notes, p.items);
    else addNotes(notes, [p]);
  }
  return notes;
}

const textOf = (note) => ({
  title: typeof note?.title === "string" ? note.title : "",
  content: typeof note?.content === "string" ? note.content : "",
});

/** What a version keeps of a note: its title and content, and their hash to spot repeats. */
export function versionText(note) {
  const { title, content } = textOf(note);
  return { title, content, hash: quickHash(`${title}\u0000${content}`) };
}

/** A note with nothing written in it: no text and no image in its body. */
export const isBlank = (note) =>
  !/<img\b/i.test(textOf(note).content) &&
  textOf(note)
    .content.replace(/<[^>]*>|&nbsp;/gi, " ")
    .trim() === "";

const sameText = (a, b) => {
  const x = textOf(a);
  const y = textOf(b);
  return x.title === y.title && x.content === y.content;
};

/**
 * The notes whose text a change of the notes from `before` to `after` replaced, as [noteId, note,
 * reason, always], `note` being the text it had before it changed or left the notes (null when
 * that was blank: nothing to keep). `always` false for a save, which records only once the note's
 * newest version is older than FOLD_MS.
 */
export function versionsToRecord(before, after, reason) {
  const out = [];
  const was = notesOf(before);
  if (was.size === 0) return out;
  const now = notesOf(after);
  for (const [id, old] of was) {
    const next = now.get(id);
    if (next === old) continue;
    const kept = isBlank(old) ? null : old;
    if (next === undefined) {
      if (kept) out.push([id, kept, reason === "save" ? "trash" : reason, true]);
    } else if (!sameText(old, next)) out.push([id, kept, reason, reason !== "save"]);
  }
  return out;
}

/** Whether a save now records, given when the note's newest version (or fold check) was made. */
export const foldOver = (lastAt, now) => lastAt === null || now - lastAt >= FOLD_MS;

/**
 * The ids of versions pruning removes, from `versions` ({ id, noteId, at, bytes, images }, all of
 * one account, oldest first): those older than KEEP_MS, then the oldest others while the account
 * holds more than `maxBytes` (`bytes` now). A note in `live` keeps its newest version. `images`
 * (digest → { refs, bytes }) tells what an image frees once its last version goes.
 */
export function versionsToPrune(versions, { live, now, bytes, images, maxBytes = MAX_BYTES }) {
  const newest = new Map();
  for (const v of versions) {
    const seen = newest.get(v.noteId);
    if (!seen || v.at >= seen.at) newest.set(v.noteId, v);
  }
  const refs = new Map([...images].map(([digest, image]) => [digest, image.refs]));
  const gone = [];
  let left = bytes;
  for (const v of versions) {
    if (live.has(v.noteId) && newest.get(v.noteId) === v) continue;
    if (now - v.at <= KEEP_MS && left <= maxBytes) continue;
    gone.push(v.id);
    left -= v.bytes;
    for (const digest of v.images ?? []) {
      const n = (refs.get(digest) ?? 1) - 1;
      refs.set(digest, n);
      if (n === 0) left -= images.get(digest)?.bytes ?? 0;
    }
  }
  return gone;
}
