// The notes and the trash of one account on the device, in the record layout of notes-layout.js:
// reading the sections and the first section's notes before the rest, writing only the records
// that changed, and the one-time move from the single record that held the whole notes value.
import {
  BASE_KEY,
  IMAGE_PREFIX,
  INDEX_KEY,
  NOTE_PREFIX,
  SECTION_PREFIX,
  decodeNote,
  encodeNote,
  imageCount,
  imageKey,
  layoutOf,
  listFromLayout,
  noteKey,
  noteKeysOf,
  sectionKey,
} from "./notes-layout.js";

/** The single-record copy of the notes, as every earlier version kept them. */
export const SINGLE_RECORD_KEY = "sections";
export const TRASH_KEY = "trash";

const keyAfter = (prefix, storageKey) => decodeURIComponent(storageKey.slice(prefix.length));

/** Whether a notes value can be kept as records: `{ sections: [...] }` and nothing else. */
export const isListValue = (value) =>
  value !== null &&
  typeof value === "object" &&
  Array.isArray(value.sections) &&
  Object.keys(value).length === 1;

/**
 * `device`: the value store (device-store.js). `ns` everywhere is the account's namespace prefix
 * (u/{uid}/).
 */
export function createDeviceNotes(device) {
  /** Reads notes and their images; gives Map key → note (a note missing an image is left out). */
  async function readNotes(ns, keys) {
    const records = await device.rawGetMany(keys.map((k) => ns + noteKey(k)));
    const wanted = [];
    records.forEach((record, i) => {
      for (let j = 0; record && j < imageCount(record); j += 1)
        wanted.push([i, imageKey(keys[i], j)]);
    });
    const images = wanted.length ? await device.rawGetMany(wanted.map(([, k]) => ns + k)) : [];
    const byNote = new Map();
    wanted.forEach(([i], n) => {
      if (!byNote.has(i)) byNote.set(i, []);
      byNote.get(i).push(images[n]);
    });
    const notes = new Map();
    records.forEach((record, i) => {
      if (!record) return;
      const note = decodeNote(record, byNote.get(i) ?? []);
      if (note) notes.set(keys[i], note);
    });
    return notes;
  }

  async function readAllNotes(ns) {
    const [records, images] = await Promise.all([
      device.rawRange(ns + NOTE_PREFIX),
      device.rawRange(ns + IMAGE_PREFIX),
    ]);
    const imagesOf = new Map();
    images.keys.forEach((storageKey, i) => {
      const rest = storageKey.slice((ns + IMAGE_PREFIX).length);
      const slash = rest.lastIndexOf("/");
      const key = decodeURIComponent(rest.slice(0, slash));
      if (!imagesOf.has(key)) imagesOf.set(key, []);
      imagesOf.get(key)[Number(rest.slice(slash + 1))] = images.values[i];
    });
    const notes = new Map();
    records.keys.forEach((storageKey, i) => {
      const key = keyAfter(ns + NOTE_PREFIX, storageKey);
      const note = decodeNote(records.values[i], imagesOf.get(key) ?? []);
      if (note) notes.set(key, note);
    });
    return notes;
  }

  /** The sync base of the account's notes and trash, or null. */
  async function readBase(ns) {
    const [base] = await device.rawGetMany([ns + BASE_KEY]);
    return base;
  }

  return {
    /**
     * What the device holds: { layout: "records", index, sections (Map key → section record),
     * trash } with the notes kept as records, or { layout: "records", index, trash, base } with
     * the whole value in the index, or { layout: "single", value, trash, base } (the copy of an
     * earlier version) or { layout: "none", trash, base }. The notes' records come with their
     * sync base (`readBase`), which a start does not need. Rejects when the store cannot be read.
     */
    async readStart(ns) {
      const [index, single, trash] = await device.rawGetMany(
        [INDEX_KEY, SINGLE_RECORD_KEY, TRASH_KEY].map((k) => ns + k),
      );
      if (index && Array.isArray(index.sections)) {
        const { keys, values } = await device.rawRange(ns + SECTION_PREFIX);
        const sections = new Map(keys.map((k, i) => [keyAfter(ns + SECTION_PREFIX, k), values[i]]));
        return { layout: "records", index, sections, trash, leftover: single !== null };
      }
      const base = await readBase(ns);
      if (index) return { layout: "records", index, trash, base };
      return { layout: single !== null ? "single" : "none", value: single, trash, base };
    },
    readBase,
    /**
     * { heads, keys }: the sections of what `readStart` gave, in order, without their notes, and
     * the record key of each (an entry kept in place has none).
     */
    sectionsWithoutNotes(start) {
      const keys = start.index.sections.filter(
        (k) => typeof k !== "string" || start.sections.has(k),
      );
      const { list } = listFromLayout(
        { sections: keys },
        (k) => start.sections.get(k),
        () => undefined,
      );
      return { heads: list, keys };
    },
    /** One section with its notes. */
    async sectionWithNotes(ns, start, key) {
      const record = start.sections.get(key);
      const notes = await readNotes(ns, noteKeysOf(record));
      return listFromLayout(
        { sections: [key] },
        () => record,
        (k) => notes.get(k),
      ).list[0];
    },
    readAllNotes,
    /** The whole notes value from what `readStart` gave and `readAllNotes`. */
    valueOf(start, notes) {
      if (!Array.isArray(start.index.sections)) return start.index.whole;
      const { list, missing } = listFromLayout(
        start.index,
        (k) => start.sections.get(k),
        (k) => notes.get(k),
      );
      if (missing > 0) console.warn(`[load] ${missing} not kaydi cihazda bulunamadi`);
      return { sections: list };
    },
    /** Drops the single-record copy once the records hold the notes. */
    dropSingleRecord: (ns) => device.rawWrite([], [ns + SINGLE_RECORD_KEY]),
    createWriter: (ns, known) => createWriter(device, ns, known),
  };
}

/**
 * Writes the notes value, the trash value and the sync base of one account, each time only the
 * records that differ from what it last wrote, in one transaction. Writes run one at a time; a
 * write asked for while one runs waits, and only the newest waiting one is made. `known` is what
 * the device held when it was read (the notes value and trash as read), so the first write after
 * a start writes only changes too.
 */
function createWriter(device, ns, known = null) {
  const written = {
    notes: new Map(),
    sections: new Map(),
    index: null,
    trash: undefined,
    base: undefined,
  };
  if (known?.value !== undefined) remember(layoutFor(known.value));
  if (known) {
    written.trash = known.trash;
    written.base = known.base;
  }

  function layoutFor(value) {
    if (!isListValue(value))
      return { index: { v: 2, whole: value }, sections: new Map(), notes: new Map() };
    return layoutOf(value.sections);
  }

  function remember(layout) {
    written.notes = layout.notes;
    written.sections = new Map([...layout.sections].map(([k, r]) => [k, JSON.stringify(r)]));
    written.index = JSON.stringify(layout.index);
  }

  async function write({ value, trash, base }) {
    const puts = [];
    const deletes = [];
    let layout = null;
    if (value !== undefined && value !== null) {
      layout = layoutFor(value);
      for (const [key, note] of layout.notes) {
        const before = written.notes.get(key);
        if (before === note) continue;
        const { record, images } = encodeNote(note);
        const old = before ? encodeNote(before).images : [];
        puts.push([ns + noteKey(key), record]);
        images.forEach((image, i) => {
          if (old[i] !== image) puts.push([ns + imageKey(key, i), image]);
        });
        for (let i = images.length; i < old.length; i += 1) deletes.push(ns + imageKey(key, i));
      }
      for (const [key, note] of written.notes) {
        if (layout.notes.has(key)) continue;
        deletes.push(ns + noteKey(key));
        const count = encodeNote(note).images.length;
        for (let i = 0; i < count; i += 1) deletes.push(ns + imageKey(key, i));
      }
      for (const [key, record] of layout.sections) {
        if (written.sections.get(key) !== JSON.stringify(record))
          puts.push([ns + sectionKey(key), record]);
      }
      for (const key of written.sections.keys())
        if (!layout.sections.has(key)) deletes.push(ns + sectionKey(key));
      if (JSON.stringify(layout.index) !== written.index) puts.push([ns + INDEX_KEY, layout.index]);
    }
    if (trash !== undefined && trash !== written.trash) puts.push([ns + TRASH_KEY, trash]);
    if (base !== undefined && base !== written.base) puts.push([ns + BASE_KEY, base]);
    if (puts.length || deletes.length) await device.rawWrite(puts, deletes);
    if (layout) remember(layout);
    if (trash !== undefined) written.trash = trash;
    if (base !== undefined) written.base = base;
  }

  let running = Promise.resolve();
  let waiting = null;
  return {
    /**
     * Stores what is given of { value, trash, base } (each may be left out); resolves once stored,
     * rejects when the store refused the write (the next write tries the same records again).
     */
    write(state) {
      if (waiting) {
        Object.assign(waiting.state, state);
        return waiting.done;
      }
      const entry = { state: { ...state } };
      entry.done = running.then(() => {
        waiting = null;
        return write(entry.state);
      });
      waiting = entry;
      running = entry.done.catch(() => {});
      return entry.done;
    },
  };
}
