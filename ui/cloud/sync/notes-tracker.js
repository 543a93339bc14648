// What the page changed in its notes list since it last handed the list over, found without
// serialising the notes: every section, group and note the page handed over is remembered with
// its fields as they were (a nested value as a JSON copy), and only records that differ, or
// lists whose notes differ, travel to the persistence worker. The list itself stays the page's;
// the tracker never changes a record the page holds.
import { hasPlainIds, listFromShape, notesById, shapeOf } from "./notes-shape.js";

const isObject = (v) => v !== null && typeof v === "object";
const isGrouped = (section) => section?.structure === "grouped";

// A nested value is kept as its JSON copy and compared with it part by part: writing every note's
// nested values out as text on each save made a save cost the whole notebook's worth of garbage.
const keptOf = (v) => (isObject(v) ? JSON.parse(JSON.stringify(v)) : v);

/** Whether `value` reads as `kept` (a value or a JSON copy); any doubt counts as a change. */
function sameAsKept(value, kept) {
  if (value === kept) return true;
  if (!isObject(value) || !isObject(kept) || Array.isArray(value) !== Array.isArray(kept))
    return false;
  const keys = Object.keys(value);
  const keptKeys = Object.keys(kept);
  if (keys.length !== keptKeys.length) return false;
  for (let i = 0; i < keys.length; i += 1)
    if (keys[i] !== keptKeys[i] || !sameAsKept(value[keys[i]], kept[keys[i]])) return false;
  return true;
}

/** A record's fields, `children` left out, in their order, as they are compared later. */
function fieldsOf(record, children) {
  const keys = [];
  const values = [];
  for (const key of Object.keys(record)) {
    if (key === children) continue;
    keys.push(key);
    values.push(keptOf(record[key]));
  }
  return { keys, values };
}

// Every note is compared on every save: for…in walks a record's keys without making a list of
// them (the records are plain data, with no inherited keys).
function sameFields(record, fields, children) {
  let at = 0;
  for (const key in record) {
    if (key === children) continue;
    if (key !== fields.keys[at] || !sameAsKept(record[key], fields.values[at])) return false;
    at += 1;
  }
  return at === fields.keys.length;
}

/**
 * The places of a note's fields that differ from the kept ones, or null when its fields
 * themselves (their names or order) or its id changed: then the note travels whole.
 */
function differingFields(note, fields) {
  const differ = [];
  let at = 0;
  for (const key in note) {
    if (key !== fields.keys[at]) return null;
    if (!sameAsKept(note[key], fields.values[at])) {
      if (key === "id") return null;
      differ.push(at);
    }
    at += 1;
  }
  return at === fields.keys.length ? differ : null;
}

function sameIds(records, ids) {
  if (!Array.isArray(records) || records.length !== ids.length) return false;
  for (let i = 0; i < ids.length; i += 1) if (records[i]?.id !== ids[i]) return false;
  return true;
}

export function createPageTracker() {
  // Per record object: { gen, fields, ids } (ids: its sections', groups' or notes' ids in order).
  let gen = 1;
  let seen = new WeakMap();
  const known = (object) => {
    const s = seen.get(object);
    return s && s.gen === gen ? s : null;
  };

  /** Remembers `object` as handed over, with the fields and child ids of `as` (default: itself). */
  function remember(object, children, as = object) {
    const ids = children
      ? (Array.isArray(as[children]) ? as[children] : []).map((r) => r?.id)
      : null;
    seen.set(object, { gen, fields: fieldsOf(as, children), ids });
  }

  function rememberSection(section, from = section) {
    const children = isGrouped(from) ? "groups" : "items";
    remember(section, children, from);
    if (isGrouped(from)) {
      section.groups.forEach((g, gi) => {
        remember(g, "items", from.groups[gi]);
        for (const n of from.groups[gi].items) remember(n, null);
      });
    } else for (const n of from.items ?? []) remember(n, null);
  }

  function rememberList(list, source = list) {
    seen.set(list, { gen, ids: source.map((s) => s.id) });
    list.forEach((section, i) => rememberSection(section, source[i]));
  }

  return {
    /**
     * What changed in `list` since it was last handed over: { change, commit } where change is
     * null (nothing), { whole } (the notes value, when the list cannot travel in parts or nothing
     * of it is remembered) or { shape?, notes: [[id, note]], patches?: [[id, fields]] }, where a
     * patch carries only the fields that changed in a note otherwise as handed over (a move or an
     * edit of the text leaves its images at home); `commit()` records the change as handed over.
     */
    changes(list) {
      if (!known(list) || !hasPlainIds(list))
        return {
          change: { whole: { sections: list } },
          commit: () => hasPlainIds(list) && rememberList(list),
        };
      const changedNotes = [];
      const patchedNotes = []; // [note, its kept fields, the places that differ]
      const containers = [];
      let shapeChanged = !sameIds(list, known(list).ids);
      const checkNotes = (items) => {
        for (const note of items) {
          const s = known(note);
          const differ = s ? differingFields(note, s.fields) : null;
          if (differ === null) changedNotes.push(note);
          else if (differ.length > 0) patchedNotes.push([note, s.fields, differ]);
        }
      };
      const checkContainer = (record, children) => {
        const s = known(record);
        if (!s || !sameFields(record, s.fields, children) || !sameIds(record[children], s.ids)) {
          shapeChanged = true;
          containers.push([record, children]);
        }
      };
      for (const section of list) {
        if (isGrouped(section)) {
          checkContainer(section, "groups");
          for (const g of section.groups) {
            checkContainer(g, "items");
            checkNotes(g.items);
          }
        } else {
          checkContainer(section, "items");
          checkNotes(section.items);
        }
      }
      if (!shapeChanged && changedNotes.length === 0 && patchedNotes.length === 0)
        return { change: null, commit: () => {} };
      const change = { notes: changedNotes.map((n) => [n.id, n]) };
      if (patchedNotes.length > 0) {
        change.patches = patchedNotes.map(([note, fields, differ]) => [
          note.id,
          Object.fromEntries(differ.map((at) => [fields.keys[at], note[fields.keys[at]]])),
        ]);
      }
      if (shapeChanged) change.shape = shapeOf(list);
      return {
        change,
        commit() {
          for (const note of changedNotes) remember(note, null);
          for (const [note, fields, differ] of patchedNotes) {
            for (const at of differ) fields.values[at] = keptOf(note[fields.keys[at]]);
          }
          for (const [record, children] of containers) remember(record, children);
          seen.set(list, { gen, ids: list.map((s) => s.id) });
        },
      };
    },
    /** Whether `list` was handed over or taken in (else nothing of it is known). */
    knows: (list) => known(list) !== null,
    /** Remembers a list as the version handed over (it came from the worker as it is). */
    rememberList,
    /** Remembers `section`, put at the end of `list` as it came from the worker, as handed over. */
    rememberAdded(list, section) {
      const s = known(list);
      if (s) seen.set(list, { gen, ids: [...s.ids, section.id] });
      rememberSection(section);
    },
    /**
     * Remembers a section of the page as the version `arrived` (whose notes were just put into
     * it): what the page changed in it since is handed over later.
     */
    rememberFilled(target, arrived) {
      remember(target, isGrouped(arrived) ? "groups" : "items", arrived);
      const notesOf = (items) => {
        for (const n of items) remember(n, null);
      };
      if (!isGrouped(arrived)) return notesOf(arrived.items);
      for (const g of arrived.groups) {
        const mine = target.groups?.find((x) => x.id === g.id);
        if (mine) remember(mine, "items", g);
        notesOf(g.items);
      }
    },
    /**
     * The page's list with an update from the worker applied ({ whole }, or { shape?, notes }):
     * the new list, or null when the update does not fit the list. Sections and groups are new
     * records; notes the update does not name stay the page's own objects.
     */
    apply(list, update) {
      if ("whole" in update) {
        const whole = update.whole;
        if (Array.isArray(whole?.sections) && hasPlainIds(whole.sections))
          rememberList(whole.sections);
        return whole?.sections ?? null;
      }
      const byId = notesById(list);
      for (const [id, note] of update.notes) byId.set(id, note);
      const next = listFromShape(update.shape ?? shapeOf(list), (id) => byId.get(id));
      if (!next) return null;
      seen.set(next, { gen, ids: next.map((s) => s.id) });
      for (const section of next) {
        remember(section, isGrouped(section) ? "groups" : "items");
        if (isGrouped(section)) for (const g of section.groups) remember(g, "items");
      }
      for (const [, note] of update.notes) remember(note, null);
      return next;
    },
    /** Forgets everything: the next change hands the whole list over. */
    reset() {
      gen += 1;
      seen = new WeakMap();
    },
  };
}
