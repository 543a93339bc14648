// Pure rules of sharing: the labels of a share, the summary of what is sent, the pending count,
// and a received share turned into a new section. Everything received is rebuilt field by field
// with fresh ids, and every note body goes through the cleaner handed in, so that a share can
// carry no foreign id, script or event attribute into the receiver's notes.

import { FALLBACK_ICON } from "../rules/notes-rules.js";

const TYPE_LABELS = { section: "Bölüm", group: "Grup" };
const STATUS_LABELS = { pending: "Bekliyor", accepted: "Kabul edildi", rejected: "Reddedildi" };
export const SHARED_NAME = "Paylaşılan";

export const typeLabel = (type) => TYPE_LABELS[type] ?? "Öğe";
export const statusLabel = (status) => STATUS_LABELS[status] ?? String(status ?? "");

/** The name of shared content: a section's or group's `name`, a note's `title`. */
export function contentName(type, content) {
  const name = type === "item" ? content?.title : content?.name;
  return typeof name === "string" ? name : "";
}

export const shareSummary = (type, content) => `${typeLabel(type)}: ${contentName(type, content)}`;

/** An address as typed is one when it is not empty and has an at sign. */
export const isShareAddress = (address) => address !== "" && address.includes("@");

export const pendingCount = (rows) =>
  (Array.isArray(rows) ? rows : []).filter((row) => row?.status === "pending").length;

export function senderOf(row) {
  const email = row?.content_data?._share_meta?.senderEmail;
  return typeof email === "string" && email !== "" ? email : null;
}

const isRecord = (v) => v !== null && typeof v === "object" && !Array.isArray(v);
const textOr = (value, fallback) => (typeof value === "string" && value !== "" ? value : fallback);
const listOf = (v) => (Array.isArray(v) ? v : []);

/**
 * `tools`: `makeId(prefix)` for new ids, `clean(html)` for note bodies (given each note's body in
 * turn, already a string), `now`.
 */
function copyNote(note, { makeId, clean, now }) {
  return {
    id: makeId("i"),
    title: textOr(note?.title, ""),
    content: clean(typeof note?.content === "string" ? note.content : ""),
    images: listOf(note?.images).filter((image) => typeof image === "string"),
    createdAt: now,
    updatedAt: now,
  };
}

function copyGroup(group, tools) {
  return {
    id: tools.makeId("g"),
    name: textOr(group?.name, ""),
    icon: textOr(group?.icon, FALLBACK_ICON),
    sortOrder: Number.isFinite(group?.sortOrder) ? group.sortOrder : 0,
    items: listOf(group?.items)
      .filter(isRecord)
      .map((note) => copyNote(note, tools)),
    createdAt: tools.now,
    updatedAt: tools.now,
  };
}

function newSection(fields, tools) {
  return {
    id: tools.makeId("s"),
    icon: FALLBACK_ICON,
    sortOrder: 0,
    hidden: false,
    ...fields,
    createdAt: tools.now,
    updatedAt: tools.now,
  };
}

/** The section a received share adds to the notes, or null when its content cannot be read. */
export function shareToSection(row, tools) {
  const content = row?.content_data?.content;
  if (!isRecord(content)) return null;
  switch (row.content_type) {
    case "section": {
      const grouped = content.structure === "grouped";
      return newSection(
        {
          name: textOr(content.name, "Bölüm"),
          structure: grouped ? "grouped" : "flat",
          type: content.type === "grid" ? "grid" : "list",
          icon: textOr(content.icon, FALLBACK_ICON),
          ...(grouped
            ? {
                groups: listOf(content.groups)
                  .filter(isRecord)
                  .map((g) => copyGroup(g, tools)),
              }
            : {
                items: listOf(content.items)
                  .filter(isRecord)
                  .map((n) => copyNote(n, tools)),
              }),
        },
        tools,
      );
    }
    case "group":
      return newSection(
        {
          name: textOr(content.name, SHARED_NAME),
          structure: "grouped",
          type: "list",
          groups: [copyGroup(content, tools)],
        },
        tools,
      );
    case "item":
      return newSection(
        {
          name: textOr(content.title, SHARED_NAME),
          structure: "flat",
          type: "list",
          items: [copyNote(content, tools)],
        },
        tools,
      );
    default:
      return null;
  }
}

/** Every note body of a share's content, in order: the cleaner's work list. */
export function shareBodies(row) {
  const content = row?.content_data?.content;
  if (!isRecord(content)) return [];
  const bodyOf = (note) => (typeof note?.content === "string" ? note.content : "");
  const notesOfGroup = (group) => listOf(group?.items).filter(isRecord);
  if (row.content_type === "item") return [bodyOf(content)];
  if (row.content_type === "group") return notesOfGroup(content).map(bodyOf);
  if (content.structure === "grouped")
    return listOf(content.groups).filter(isRecord).flatMap(notesOfGroup).map(bodyOf);
  return listOf(content.items).filter(isRecord).map(bodyOf);
}

// The backend refuses a stored value larger than its request limit (64 MiB unless configured);
// a margin leaves room for the request around the value.
export const DEFAULT_MAX_NOTES_BYTES = 64 * 1024 * 1024 - 256 * 1024;

export function notesTooLarge(notesBytes, sectionBytes, maxBytes = DEFAULT_MAX_NOTES_BYTES) {
  return notesBytes + sectionBytes + 1 > maxBytes;
}
