// The manual backup's optional member "history": which versions a backup carries within its bound,
// the member's record, and the versions a restore takes from one, rebuilt field by field so that a
// damaged or foreign file never puts a malformed version into the history. No storage here.
//
// The member: { versions: [{ noteId, at, reason, title, text, images }], images: { digest: data
// URL } }, versions oldest first; a version's content is its `text` parts with its `images` (by
// digest, each image once in the member) between them.
import { REASONS, notesOf } from "./history-rules.js";

// Backup files are read up to 80 MiB; the member takes what the notes leave of a file this large,
// never more than MEMBER_BYTES, so that a backup with its history is always one that can be read.
export const BACKUP_FILE_BYTES = 72 * 1024 * 1024;
export const MEMBER_BYTES = 32 * 1024 * 1024;
// What a note takes in the file beside its title and content: its other fields and indentation.
const NOTE_BYTES = 240;
// The widest time a Date can hold.
const LATEST_TIME = 8.64e15;

const isRecord = (v) => v !== null && typeof v === "object" && !Array.isArray(v);
const isText = (v) => typeof v === "string";

/**
 * What the backup of `sections` (a notes list) asks of the history: the ids of its notes and
 * about the bytes those notes take in the file.
 */
export function backupScope(sections) {
  const notes = notesOf({ sections });
  let notesBytes = 0;
  for (const n of notes.values())
    notesBytes +=
      NOTE_BYTES +
      (isText(n.title) ? n.title.length : 0) +
      (isText(n.content) ? n.content.length : 0);
  return { noteIds: [...notes.keys()], notesBytes };
}

/** The bytes the member may take beside notes of `notesBytes`. */
export const memberBudget = (notesBytes) =>
  Math.max(0, Math.min(MEMBER_BYTES, BACKUP_FILE_BYTES - (Number(notesBytes) || 0)));

/**
 * The versions (records { id, noteId, at, bytes, images }) a backup carries: only of notes in
 * `ids`, each note's newest version first (the newest notes first), then the others newest first,
 * while they fit in `budget` bytes with `imageBytes` (digest → bytes) counting each image once.
 * Oldest first.
 */
export function versionsForBackup(versions, { ids, imageBytes, budget }) {
  const ofNotes = versions.filter((v) => ids.has(v.noteId)).sort((a, b) => b.at - a.at);
  const seen = new Set();
  const newest = [];
  const others = [];
  for (const v of ofNotes) {
    (seen.has(v.noteId) ? others : newest).push(v);
    seen.add(v.noteId);
  }
  const images = new Set();
  const chosen = [];
  let left = budget;
  for (const v of [...newest, ...others]) {
    const fresh = [...new Set(v.images ?? [])].filter((d) => !images.has(d));
    const cost = v.bytes + fresh.reduce((n, d) => n + (imageBytes.get(d) ?? 0), 0);
    if (cost > left) continue;
    left -= cost;
    for (const d of fresh) images.add(d);
    chosen.push(v);
  }
  return chosen.sort((a, b) => a.at - b.at);
}

/** The member of the chosen versions with their `bodies` ({ text }) and `imageData` (digest → data URL). */
export function memberOf(chosen, bodies, imageData) {
  const images = {};
  const versions = chosen.map((v, i) => {
    for (const d of v.images) images[d] = imageData.get(d) ?? "";
    const text = Array.isArray(bodies[i]?.text) ? bodies[i].text : [""];
    return { noteId: v.noteId, at: v.at, reason: v.reason, title: v.title, text, images: v.images };
  });
  return { versions, images };
}

/** A version of the member rebuilt for the note now called `noteId`, or null when unusable. */
function incomingVersion(raw, noteId, images) {
  if (!isRecord(raw) || !isText(noteId)) return null;
  const { at, text } = raw;
  if (typeof at !== "number" || !Number.isFinite(at) || at < 0 || at > LATEST_TIME) return null;
  const digests = Array.isArray(raw.images) ? raw.images : [];
  if (!Array.isArray(text) || text.length !== digests.length + 1 || !text.every(isText))
    return null;
  let content = text[0];
  for (let i = 0; i < digests.length; i += 1) {
    const image =
      isText(digests[i]) && Object.hasOwn(images, digests[i]) ? images[digests[i]] : null;
    if (!isText(image)) return null;
    content += image + text[i + 1];
  }
  return {
    noteId,
    at,
    reason: REASONS.includes(raw.reason) ? raw.reason : "restore",
    title: isText(raw.title) ? raw.title : "",
    content,
  };
}

/**
 * The versions a restore takes from `member` for the notes it brought, `renamed` mapping a note's
 * id in the backup to its id now; oldest first. Nothing for anything that is not a member.
 */
export function versionsFromMember(member, renamed) {
  if (!isRecord(member) || !Array.isArray(member.versions)) return [];
  const images = isRecord(member.images) ? member.images : {};
  const out = [];
  for (const raw of member.versions) {
    const id = isRecord(raw) && isText(raw.noteId) ? renamed.get(raw.noteId) : undefined;
    const version = incomingVersion(raw, id, images);
    if (version) out.push(version);
  }
  return out.sort((a, b) => a.at - b.at);
}
