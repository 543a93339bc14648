// Pure rules of sharing: the labels of a share, the summary of what is sent, whether a failure
// was the network's, and a received share turned into a new section. Everything received is rebuilt field by field
// with fresh ids, and every note body goes through the cleaner handed in, so that a share can
// carry no foreign id, script or event attribute into the receiver's notes.

import { FALLBACK_ICON } from "../rules/notes-rules.js";
import { SECTION_ICON_MAX } from "../rules/section-rules.js";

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

// What the browser's fetch says when the request never reached the backend.
const NETWORK_FAILURE = /failed to fetch|networkerror|load failed|network request failed/i;

/** Whether `error` is a request that never got through (offline, no route), not a refusal. */
export const isNetworkFailure = (error) =>
  error instanceof TypeError || NETWORK_FAILURE.test(String(error?.message ?? ""));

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

/**
 * A received icon at most as long as the section window lets one be typed, never ending in half
 * of a surrogate pair; the fallback when nothing is left.
 */
export function receivedIcon(icon) {
  let text = textOr(icon, FALLBACK_ICON).slice(0, SECTION_ICON_MAX);
  const last = text.charCodeAt(text.length - 1);
  if (last >= 0xd800 && last <= 0xdbff) text = text.slice(0, -1);
  return text.trim() === "" ? FALLBACK_ICON : text;
}

function copyGroup(group, tools) {
  return {
    id: tools.makeId("g"),
    name: textOr(group?.name, ""),
    icon: receivedIcon(group?.icon),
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
          icon: receivedIcon(content.icon),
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
