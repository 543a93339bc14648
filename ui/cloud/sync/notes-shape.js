// The shape of a notes list: every section and group with its fields, and in place of each note
// its id. A change of the notes travels as the shape (when anything but note fields changed) and
// the notes that changed, between the page and the persistence worker, in both directions.

const isRecord = (v) => v !== null && typeof v === "object" && !Array.isArray(v);
const isGrouped = (section) => section?.structure === "grouped";
const listOf = (v) => (Array.isArray(v) ? v : []);

/**
 * Whether every section, group and note of the list is a record with an id of its own (a
 * non-empty text, not used twice for its kind). Only such a list can travel as a shape; any other
 * travels whole.
 */
export function hasPlainIds(list) {
  if (!Array.isArray(list)) return false;
  const seen = { s: new Set(), g: new Set(), n: new Set() };
  const fresh = (kind, record) => {
    if (!isRecord(record) || typeof record.id !== "string" || record.id === "") return false;
    if (seen[kind].has(record.id)) return false;
    seen[kind].add(record.id);
    return true;
  };
  const notesFresh = (items) => Array.isArray(items) && items.every((n) => fresh("n", n));
  return list.every((s) => {
    if (!fresh("s", s)) return false;
    if (!isGrouped(s)) return notesFresh(s.items);
    return Array.isArray(s.groups) && s.groups.every((g) => fresh("g", g) && notesFresh(g.items));
  });
}

/** A record's fields, in their order, with its `children` list given as `ids`. */
function shellOf(record, children, ids) {
  const shell = {};
  for (const key of Object.keys(record)) shell[key] = key === children ? ids : record[key];
  if (!(children in shell)) shell[children] = ids;
  return shell;
}

const idsOf = (items) => items.map((n) => n.id);

/** The shape of a list whose ids are plain (`hasPlainIds`). */
export function shapeOf(list) {
  return list.map((section) =>
    isGrouped(section)
      ? shellOf(
          section,
          "groups",
          section.groups.map((g) => shellOf(g, "items", idsOf(g.items))),
        )
      : shellOf(section, "items", idsOf(section.items)),
  );
}

/**
 * The list a shape describes, each note taken from `noteOf(id)`. Gives null when a note is
 * missing (the shape and the notes do not belong together).
 */
export function listFromShape(shape, noteOf) {
  let complete = true;
  const notes = (ids) =>
    listOf(ids).map((id) => {
      const note = noteOf(id);
      if (note === undefined) complete = false;
      return note;
    });
  const list = shape.map((shell) => {
    if (!isGrouped(shell)) return { ...shell, items: notes(shell.items) };
    return { ...shell, groups: listOf(shell.groups).map((g) => ({ ...g, items: notes(g.items) })) };
  });
  return complete ? list : null;
}

/** Every note of a plain-id list by id. */
export function notesById(list) {
  const byId = new Map();
  for (const section of listOf(list)) {
    if (isGrouped(section)) {
      for (const g of listOf(section.groups)) for (const n of listOf(g.items)) byId.set(n.id, n);
    } else for (const n of listOf(section.items)) byId.set(n.id, n);
  }
  return byId;
}
