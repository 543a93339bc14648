// The persistence copy of the notes and the trash of each account, owned by the persistence worker
// so that nothing proportional to the whole notebook runs on the page's thread: the page hands
// over what changed; storing the changed records, serialising, hashing, asking the backend
// whether its row changed, downloading, merging and uploading all happen here.
//
// Two versions of each value are kept: `values`, the device's copy, and `page`, the version the
// page's list matches. They differ after this side took in another device's changes that the page
// has not taken yet; a change the page hands over meanwhile is merged in, so that it cannot undo
// what came from the other device (nor the other way round).
import { BACKUP_DEPTH, indentedJsonBlob } from "../../platform/indented-json.js";
import { CONFLICT_DETAILS } from "../store/bookkeeping.js";
import { NOTES_KEYS } from "../store/keys.js";
import { baseOf, cachedNoteParts, trashBaseOf } from "../merge/fingerprint.js";
import { mergeNotebooks } from "../merge/merge-notebook.js";
import { mergeTrashLists } from "../merge/merge-trash.js";
import { sameJson } from "../merge/notebook-index.js";
import { quickHash } from "../store/quick-hash.js";
import { createDeviceNotes, isListValue } from "../store/notes-device.js";
import { createEngineHistory } from "../history/history-ops.js";
import { createRemoteRows } from "./notes-remote.js";
import { hasPlainIds, listFromShape, notesById, shapeOf } from "./notes-shape.js";

const MERGE_ATTEMPTS = 5;
// A push of a value this large asks first whether the row changed: a write over a row another
// device changed is refused only once its whole body has travelled.
const CHECK_BEFORE_PUSH_CHARS = 256 * 1024;

const mergedDetail = (report) =>
  `${CONFLICT_DETAILS.merged} (${report.copies} cakisma kopyasi, ${report.kept} geri alinan silme, ${report.deleted} silme)`;

const stampMs = (stamp) => {
  const t = Date.parse(stamp);
  return Number.isFinite(t) ? t : 0;
};
const sameStamp = (text, seen) =>
  text === null
    ? seen === null
    : seen !== null && (text === seen.stamp || stampMs(text) === seen.ms);
const trashItems = (trash) => (Array.isArray(trash?.items) ? trash.items : []);
const isTrashValue = (v) => v === null || Array.isArray(v?.items);
const EMPTY_BASE = { sections: {}, groups: {}, notes: {}, trash: {} };

/**
 * `device`: the value store (device-store.js) of this side; `fetch` for the backend; `newId(prefix)`
 * makes record ids; `now` the clock; `historyDb` the version history's database (history-db.js),
 * none for an engine without history.
 */
export function createNotesEngine({ device, fetch, newId, now = Date.now, historyDb = null }) {
  const store = createDeviceNotes(device);
  const remote = createRemoteRows(fetch);
  const parts = cachedNoteParts();
  // What a change replaced is recorded as versions; told with the values before and after.
  const history = createEngineHistory(historyDb, async ({ ns, meta }) => {
    const st = await stateFor(ns, meta);
    await whole(st);
    return st.values;
  });
  const states = new Map();
  // Each value's JSON text, made once: values are never changed once made.
  const texts = new WeakMap();
  const textOf = (value) => {
    if (value === null || typeof value !== "object") return JSON.stringify(value);
    let text = texts.get(value);
    if (text === undefined) {
      text = JSON.stringify(value);
      texts.set(value, text);
    }
    return text;
  };

  /** The length of a value's text; 0 when it has none. */
  function textLength(value) {
    try {
      return textOf(value)?.length ?? 0;
    } catch {
      return 0;
    }
  }

  /** What the page's bookkeeping says of a key: the row version this device last saw. */
  function seenFrom(meta) {
    if (meta?.cloudStamp) return { stamp: meta.cloudStamp, ms: stampMs(meta.cloudStamp) };
    if (meta?.cloudUpdatedAt > 0)
      return { stamp: new Date(meta.cloudUpdatedAt).toISOString(), ms: meta.cloudUpdatedAt };
    return null;
  }

  function newState(ns, meta) {
    const seen = { sections: seenFrom(meta?.sections), trash: seenFrom(meta?.trash) };
    return {
      ns,
      values: { sections: null, trash: null },
      page: { sections: null, trash: null },
      // The page's latest trash while its notes lag (see storeChange).
      pageTrash: undefined,
      versions: { sections: 0, trash: 0 },
      syncedVersion: { sections: 0, trash: 0 },
      seen,
      // The row values at `seen`, when known: the base of a merge.
      synced: { sections: undefined, trash: undefined },
      storedBase: null,
      lastPushed: new Map(),
      tooLarge: new Set(),
      // The version of each value the backend last refused as too large.
      refused: { sections: -1, trash: -1 },
      received: 0,
      updates: new Map(),
      staging: new Map(),
      nextUpdate: 1,
      full: Promise.resolve(),
      beginFull: () => {},
      queue: Promise.resolve(),
      writer: null,
    };
  }

  const shown = (s, hidden) => s !== null && typeof s === "object" && hidden?.[s.id] !== true;

  /** The first section the page shows: the first not hidden by `sortOrder`, ties in stored order. */
  function firstVisible(list, hidden) {
    let best = -1;
    let bestOrder = 0;
    list.forEach((s, i) => {
      if (!shown(s, hidden)) return;
      const order = typeof s.sortOrder === "number" ? s.sortOrder : 0;
      if (best < 0 || order < bestOrder) {
        best = i;
        bestOrder = order;
      }
    });
    return best;
  }

  /**
   * Told of each section of a row as it arrives: gives the page its start at the first section
   * it shows, in stored order (the sections after it have not arrived yet).
   */
  function arrivingSections({ hidden, give }) {
    const arrived = [];
    let given = false;
    return (index, section) => {
      arrived.push(section);
      if (given || !shown(section, hidden)) return;
      given = true;
      give({
        found: true,
        sections: arrived.map((s, i) => (i === index ? s : emptied(s))),
        first: index,
      });
    };
  }

  /** A section with its notes taken out, as the page shows it before they arrive. */
  const emptied = (section) =>
    section?.structure === "grouped"
      ? { ...section, groups: (section.groups ?? []).map((g) => ({ ...g, items: [] })) }
      : { ...section, items: [] };

  async function load(ns, meta) {
    const st = newState(ns, meta);
    let start;
    try {
      start = await store.readStart(ns);
    } catch (e) {
      console.warn("[load] cihaz deposu okunamadi:", e?.message ?? e);
      start = { layout: "none", trash: null, base: null };
    }
    st.values.trash = start.trash ?? null;
    st.page.trash = st.values.trash;
    // Rows seen by a copy the device no longer holds (the browser dropped its storage) are read
    // again, not taken as known: the bookkeeping of what was seen outlives that copy.
    if (start.layout === "none")
      for (const k of NOTES_KEYS) if (st.values[k] === null) st.seen[k] = null;
    st.storedBase = start.base ?? null;
    if (start.layout === "records" && Array.isArray(start.index.sections)) {
      st.start = start;
      // Every note is read once something needs them, or once the first section went to the
      // page: reading them all first would hold that section back.
      let begin;
      st.beginFull = () => begin();
      st.full = new Promise((resolve) => (begin = resolve)).then(async () => {
        const [notes, base] = await Promise.all([store.readAllNotes(ns), store.readBase(ns)]);
        st.storedBase = base ?? null;
        setLoaded(st, store.valueOf(start, notes), { ...start, base });
        if (start.leftover) await store.dropSingleRecord(ns).catch(() => {});
      });
      st.full.catch((e) => console.warn("[load] notlar okunamadi:", e?.message ?? e));
    } else if (start.layout === "records") {
      setLoaded(st, start.index.whole, start);
    } else if (start.layout === "single") {
      // The single record an earlier version kept: moved into records once. The records and
      // their index are written in one transaction and the single record is dropped only after
      // it, so an interrupted move leaves the single record to be moved again.
      setLoaded(st, start.value, null);
      st.full = st.writer
        .write({ value: st.values.sections, trash: st.values.trash })
        .then(() => store.dropSingleRecord(ns))
        .then(() => console.log("[migrate] notlar cihazda kayit kayit saklaniyor"))
        .catch((e) => console.warn("[migrate] notlar tasinamadi:", e?.message ?? e));
    } else {
      st.writer = store.createWriter(ns, { trash: st.values.trash, base: st.storedBase });
    }
    return st;
  }

  function setLoaded(st, value, start) {
    st.loaded = value;
    st.values.sections = value;
    st.page.sections = value;
    st.writer = store.createWriter(
      st.ns,
      start ? { value, trash: start.trash ?? null, base: start.base ?? undefined } : null,
    );
  }

  async function stateFor(ns, meta) {
    if (!states.has(ns)) states.set(ns, load(ns, meta));
    return states.get(ns);
  }
  /** Settles once every note of the account is in memory. */
  const whole = (st) => {
    st.beginFull();
    return st.full;
  };
  const serial = (st, work) => {
    const run = st.queue.then(work);
    st.queue = run.catch(() => {});
    return run;
  };

  /** The merge base for the row versions this device last saw, or null when unknown. */
  function baseFor(st) {
    const part = (key) => {
      if (st.seen[key] === null) return { known: true, value: null };
      if (st.synced[key] !== undefined) return { known: true, value: st.synced[key] };
      const stored = st.storedBase?.[key];
      if (stored && sameStamp(stored.stamp, st.seen[key])) return { known: true, stored };
      return { known: false };
    };
    const sections = part("sections");
    const trash = part("trash");
    if (!sections.known) return null;
    const notes = sections.stored
      ? sections.stored.notes
      : isListValue(sections.value)
        ? baseOf(sections.value.sections, [], parts)
        : EMPTY_BASE;
    let trashBase = null;
    if (trash.known)
      trashBase = trash.stored ? trash.stored.entries : trashBaseOf(trashItems(trash.value));
    return { ...notes, trash: trashBase };
  }

  /** Remembers the row values this device now agrees on, for later merges and later starts. */
  function agreeOn(st, key, value, seen) {
    st.seen[key] = seen;
    st.synced[key] = value;
    st.syncedVersion[key] = st.versions[key];
    const stored = { ...(st.storedBase ?? {}) };
    if (key === "sections")
      stored.sections = {
        stamp: seen?.stamp ?? null,
        notes: isListValue(value) ? baseOf(value.sections, [], parts) : EMPTY_BASE,
      };
    else stored.trash = { stamp: seen?.stamp ?? null, entries: trashBaseOf(trashItems(value)) };
    st.storedBase = stored;
  }

  function setValue(st, key, value) {
    if (st.values[key] === value) return;
    st.values[key] = value;
    st.versions[key] += 1;
  }

  const persist = (st) =>
    st.writer.write({ value: st.values.sections, trash: st.values.trash, base: st.storedBase });

  /**
   * A whole value with each note equal to one of `known`'s (by id) replaced by that note object,
   * so that only notes that really differ are written and fingerprinted again.
   */
  function withKnownNotes(value, known) {
    if (!isListValue(value) || !isListValue(known) || !hasPlainIds(value.sections)) return value;
    const before = notesById(hasPlainIds(known.sections) ? known.sections : []);
    if (before.size === 0) return value;
    const same = (note) => {
      const old = before.get(note.id);
      return old && sameJson(old, note) ? old : note;
    };
    return {
      sections: value.sections.map((s) =>
        s.structure === "grouped"
          ? { ...s, groups: s.groups.map((g) => ({ ...g, items: g.items.map(same) })) }
          : { ...s, items: s.items.map(same) },
      ),
    };
  }

  /** A whole list handed over in parts: the value its shape and staged notes make, or null. */
  function fromStaged(st, { staged, ...change }) {
    const notes = st.staging.get(staged.token) ?? new Map();
    st.staging.delete(staged.token);
    const list = listFromShape(staged.shape, (id) => notes.get(id));
    return list ? { ...change, whole: { ...staged.value, sections: list } } : null;
  }

  /** A change the page hands over, on top of the version it matches. Null when it does not fit. */
  function applyChange(view, change) {
    if ("whole" in change) return withKnownNotes(change.whole, view);
    if (!isListValue(view) || !hasPlainIds(view.sections)) return null;
    const byId = notesById(view.sections);
    for (const [id, note] of change.notes) byId.set(id, note);
    // A patch names fields of a note the page handed over before, in that note's field order.
    for (const [id, fields] of change.patches ?? []) {
      const note = byId.get(id);
      if (!note) return null;
      byId.set(id, { ...note, ...fields });
    }
    const list = listFromShape(change.shape ?? shapeOf(view.sections), (id) => byId.get(id));
    return list ? { sections: list } : null;
  }

  /** Both values merged, this side's `mine` against `theirs`, with `base` their common version. */
  function mergeValues(mine, theirs, base) {
    if (!isListValue(mine.sections) || !isListValue(theirs.sections)) return null;
    if (!isTrashValue(mine.trash) || !isTrashValue(theirs.trash)) return null;
    const merged = mergeNotebooks({
      local: mine.sections.sections,
      remote: theirs.sections.sections,
      localTrash: trashItems(mine.trash),
      remoteTrash: trashItems(theirs.trash),
      base,
      now: now(),
      newId,
      parts,
    });
    const trash =
      mine.trash === null && theirs.trash === null && merged.trash.length === 0
        ? null
        : { items: merged.trash };
    return { sections: { sections: merged.sections }, trash, report: merged.report };
  }

  /** What the page had as the common version: its notes and trash (nothing, when it had nothing). */
  function pageBaseOf(st) {
    if (isListValue(st.page.sections))
      return baseOf(st.page.sections.sections, trashItems(st.page.trash), parts);
    if (st.page.sections === null)
      return { ...EMPTY_BASE, trash: trashBaseOf(trashItems(st.page.trash)) };
    return null;
  }

  async function storeChange(st, key, change) {
    await whole(st);
    st.received += 1;
    const before = st.values.sections;
    const pageNew = key === "sections" ? applyChange(st.page.sections, change) : change.whole;
    if (pageNew === null && !("whole" in change)) return { ok: false, needWhole: true };
    const caughtUp = st.page.sections === st.values.sections && st.page.trash === st.values.trash;
    const versions = { ...st.versions };
    if (caughtUp || change.replace) {
      // A whole value saved as such replaces the notes (a restore, for one).
      setValue(st, key, pageNew);
      st.page = { ...st.page, [key]: pageNew };
      st.pageTrash = undefined;
    } else if (key === "trash") {
      // The page had not taken what came from another device yet. Its trash is merged in entry by
      // entry now; its notes and trash together once its notes follow (a deletion or a restore
      // writes the trash first), against what it had as the common version.
      st.pageTrash = pageNew;
      const base = trashBaseOf(trashItems(st.page.trash));
      const merged = isTrashValue(pageNew)
        ? mergeTrashLists(trashItems(pageNew), trashItems(st.values.trash), base, newId)
        : null;
      setValue(st, "trash", merged ? { items: [...merged.entries, ...merged.orphans] } : pageNew);
    } else {
      const mine = { sections: pageNew, trash: st.pageTrash ?? st.page.trash };
      const pageBase = pageBaseOf(st);
      const merged = pageBase ? mergeValues(mine, st.values, pageBase) : null;
      if (merged) {
        setValue(st, "sections", merged.sections);
        setValue(st, "trash", merged.trash);
      } else setValue(st, key, pageNew);
      st.page = mine;
      st.pageTrash = undefined;
    }
    history.record(st.ns, before, st.values.sections, change.replace ? "restore" : "save");
    // A merge with what the page had not taken yet may change the other value too: it goes out
    // with this one, and the page marks it pending so that a reload does not take the backend's
    // over it.
    const touched = NOTES_KEYS.filter((k) => k !== key && st.versions[k] !== versions[k]);
    // The change stays in memory and goes to the backend all the same; the page is told that the
    // device copy could not be written, so it never shows a failure as a save.
    try {
      await persist(st);
    } catch (e) {
      console.warn("[save] cihaza yazilamadi:", e?.message ?? e);
      return { ok: true, deviceFailed: true, touched };
    }
    return { ok: true, touched };
  }

  async function pushKey(st, auth, key, out) {
    const value = st.values[key];
    const version = st.versions[key];
    if (value === null) {
      out.rows[key] = { clean: true };
      return { ok: true };
    }
    let text;
    try {
      text = textOf(value);
    } catch {
      text = undefined;
    }
    const hash = text === undefined ? undefined : quickHash(text);
    if (hash === undefined) return { error: { message: "value-not-serialisable" } };
    if (st.lastPushed.get(key) === hash) {
      out.skipped.push(key);
      out.rows[key] = { clean: true };
      return { ok: true };
    }
    if (st.tooLarge.has(`${key}\n${hash}`)) {
      st.refused[key] = version;
      return { error: { message: "too-large" }, tooLarge: true };
    }
    const expected = st.seen[key];
    const ms = Math.max(now(), (expected?.ms ?? 0) + 1);
    const stamp = new Date(ms).toISOString();
    const result = await remote.write(auth, key, text, stamp, expected?.stamp ?? null);
    if (result.ok) {
      st.lastPushed.set(key, hash);
      const seen = { stamp, ms };
      agreeOn(st, key, value, seen);
      if (st.versions[key] !== version) st.syncedVersion[key] = version;
      out.rows[key] = { stamp, ms, clean: st.versions[key] === version, pushed: true };
      return { ok: true };
    }
    if (result.conflict) return { conflict: true };
    if (result.status === 413) {
      st.tooLarge.add(`${key}\n${hash}`);
      st.refused[key] = version;
      return { error: result.error, tooLarge: true, hash };
    }
    return { error: result.error, status: result.status };
  }

  /**
   * Takes the rows in: adopts them when this side changed nothing since it last agreed with the
   * backend, else merges them with this side's values. Gives the keys that must be pushed.
   */
  async function takeRemote(st, auth, dirty, out, early) {
    const changedHere = (k) => Boolean(dirty?.[k]) || st.versions[k] !== st.syncedVersion[k];
    const adopting = !NOTES_KEYS.some(changedHere);
    const onSection =
      early && adopting && st.values.sections === null ? arrivingSections(early) : undefined;
    const reads = await Promise.all(
      NOTES_KEYS.map((k) => remote.read(auth, k, k === "sections" ? onSection : undefined)),
    );
    const failed = reads.find((r) => r.error);
    if (failed) return { error: failed.error, status: failed.status };
    const rows = Object.fromEntries(NOTES_KEYS.map((k, i) => [k, reads[i].row]));
    const theirs = Object.fromEntries(NOTES_KEYS.map((k) => [k, rows[k]?.value ?? null]));
    const seen = Object.fromEntries(
      NOTES_KEYS.map((k) => [
        k,
        rows[k] ? { stamp: rows[k].stamp, ms: stampMs(rows[k].stamp) } : null,
      ]),
    );
    const toPush = [];
    // Another device's text replacing this device's: what it replaces goes into the history.
    const before = st.values.sections;
    if (adopting) {
      for (const k of NOTES_KEYS) {
        if (sameStamp(rows[k]?.stamp ?? null, st.seen[k])) continue;
        if (rows[k] === null) {
          // No row any more: the device copy stands, and goes out as a new row.
          st.seen[k] = null;
          if (st.values[k] !== null) toPush.push(k);
          continue;
        }
        if (st.values[k] !== null) {
          console.log(`[conflict] ${k}: bulut surumu daha yeni, yerel guncellendi`);
          out.log.push([k, "cloud-newer", CONFLICT_DETAILS["cloud-newer"]]);
        }
        setValue(st, k, theirs[k]);
        st.lastPushed.delete(k);
        agreeOn(st, k, theirs[k], seen[k]);
        out.rows[k] = { ...seen[k], adopted: true };
      }
      history.record(st.ns, before, st.values.sections, "merge");
      return { toPush };
    }
    // The merge and the decision what to push, timed for the benchmarks and the performance panel.
    const mergeStarted = globalThis.performance?.now();
    const merged = mergeValues(st.values, theirs, baseFor(st));
    if (!merged) {
      // A value that is not a notes list cannot be merged: the local version is preferred.
      console.warn(
        `[conflict] sections: baska cihazda degisiklik yapilmis. Yerel surum tercih ediliyor.`,
      );
      for (const k of NOTES_KEYS) {
        if (!changedHere(k)) continue;
        out.log.push([k, "local-wins", CONFLICT_DETAILS["local-wins"]]);
        st.seen[k] = seen[k];
        toPush.push(k);
      }
      return { toPush };
    }
    for (const k of NOTES_KEYS) {
      agreeOn(st, k, theirs[k], seen[k]);
      setValue(st, k, merged[k]);
      if (!sameJson(merged[k], theirs[k])) toPush.push(k);
      else {
        st.syncedVersion[k] = st.versions[k];
        out.rows[k] = { ...seen[k], clean: true };
      }
    }
    globalThis.performance?.measure?.("velora:merge", { start: mergeStarted });
    console.log(`[conflict] sections: ${mergedDetail(merged.report)}`);
    out.log.push(["sections", "merged", mergedDetail(merged.report)]);
    history.record(st.ns, before, st.values.sections, "merge");
    return { toPush };
  }

  /**
   * Brings this side and the backend together: `check` asks whether the rows changed (and takes
   * them in if so), `push` lists keys whose values go out; a push that finds the row changed by
   * another device takes it in, merges, and pushes the merge. `dirty` is the page's pending marks.
   */
  async function sync(st, { auth, dirty = {}, push = [], check = false, early }) {
    await whole(st);
    const out = { rows: {}, skipped: [], log: [] };
    const finish = (extra = {}) => {
      for (const k of NOTES_KEYS)
        if (st.seen[k] && !out.rows[k])
          out.rows[k] = { stamp: st.seen[k].stamp, ms: st.seen[k].ms };
      return {
        ...out,
        ...extra,
        update: st.page.sections !== st.values.sections || st.page.trash !== st.values.trash,
      };
    };
    if (!auth) return finish({ error: { message: "no-user" } });
    const wanted = new Set(push);
    // Changed here and not agreed yet (a merge on saving changed the other value): it goes too,
    // unless the backend refused just that version as too large (it goes once changed).
    for (const k of NOTES_KEYS)
      if (st.versions[k] !== st.syncedVersion[k] && st.refused[k] !== st.versions[k]) wanted.add(k);
    let mustCheck = check || push.some((k) => textLength(st.values[k]) > CHECK_BEFORE_PUSH_CHARS);
    for (let attempt = 0; attempt < MERGE_ATTEMPTS; attempt += 1) {
      if (mustCheck) {
        // A page waiting for notes this device does not hold has the rows read at once: asking
        // whether they changed first would only hold it back.
        const readNow = Boolean(early) && st.values.sections === null;
        const found = readNow ? null : await remote.stamps(auth, NOTES_KEYS);
        if (found?.error) return finish({ error: found.error, status: found.status });
        if (readNow || NOTES_KEYS.some((k) => !sameStamp(found.stamps[k], st.seen[k]))) {
          const taken = await takeRemote(st, auth, dirty, out, early);
          if (taken.error) return finish({ error: taken.error, status: taken.status });
          for (const k of taken.toPush) wanted.add(k);
          // Taken from the backend: stored on the device without holding the answer back.
          persist(st).catch(() => {});
        }
        mustCheck = false;
      }
      let conflict = false;
      for (const k of NOTES_KEYS) {
        if (!wanted.has(k)) continue;
        const result = await pushKey(st, auth, k, out);
        if (result.conflict) {
          conflict = true;
          break;
        }
        if (result.error) {
          persist(st).catch(() => {});
          return finish({
            error: result.error,
            status: result.status,
            tooLarge: result.tooLarge,
            failedKey: k,
            hash: result.hash,
          });
        }
        wanted.delete(k);
      }
      if (!conflict) {
        persist(st).catch(() => {});
        return finish();
      }
      mustCheck = true;
    }
    return finish({ error: { message: "conflict-retries" } });
  }

  /** The change that brings the page's version to this side's, and a snapshot to acknowledge. */
  function updateFor(st) {
    const id = st.nextUpdate++;
    const snapshot = { sections: st.values.sections, trash: st.values.trash };
    st.updates.set(id, snapshot);
    let sections = null;
    const view = st.page.sections;
    const next = snapshot.sections;
    if (view !== next) {
      if (isListValue(view) && isListValue(next) && hasPlainIds(next.sections)) {
        const before = notesById(hasPlainIds(view.sections) ? view.sections : []);
        const notes = [];
        for (const [noteId, note] of notesById(next.sections))
          if (before.get(noteId) !== note) notes.push([noteId, note]);
        const shape = shapeOf(next.sections);
        const sameShape = hasPlainIds(view.sections) && sameJson(shapeOf(view.sections), shape);
        sections = sameShape ? { notes } : { shape, notes };
      } else sections = { whole: next };
    }
    const trash = st.page.trash === snapshot.trash ? undefined : snapshot.trash;
    return { id, received: st.received, sections, trash };
  }

  const ops = {
    ...history.ops,
    /** Begins reading what the device holds for the account, ahead of `open`. */
    async prepare({ ns, meta }) {
      await stateFor(ns, meta);
      return { ok: true };
    },
    /**
     * Reads what the device holds for the account (once per page load) and gives the page its
     * start: { found, sections, first } with the first visible section whole and every other
     * one without its notes, or { found: false } (nothing on the device).
     */
    async open({ ns, hidden, meta }) {
      const st = await stateFor(ns, meta);
      if (st.start && st.values.sections === null) {
        // Still reading every note: the first section is read on its own and goes first.
        const { heads, keys } = store.sectionsWithoutNotes(st.start);
        const first = firstVisible(heads, hidden);
        const sections = [...heads];
        if (first >= 0 && typeof keys[first] === "string")
          sections[first] = await store.sectionWithNotes(ns, st.start, keys[first]);
        st.opened = whole(st).then(() => st.loaded);
        return { found: true, sections, first };
      }
      await whole(st);
      st.page.sections = st.values.sections;
      st.opened = Promise.resolve(st.values.sections);
      if (!isListValue(st.values.sections))
        return { found: st.values.sections !== null, whole: st.values.sections };
      const list = st.values.sections.sections;
      const first = firstVisible(list, hidden);
      return { found: true, sections: list.map((s, i) => (i === first ? s : emptied(s))), first };
    },
    /**
     * The notes of every section but the first of what `open` gave, one section at a time through
     * `progress`; from then on the page's version is that value.
     */
    async fill({ ns, first }, progress) {
      const st = states.has(ns) ? await states.get(ns) : null;
      if (!st?.opened) return { ok: false };
      const value = await st.opened;
      st.page.sections = value;
      const list = isListValue(value) ? value.sections : [];
      list.forEach((section, index) => {
        if (index !== first) progress({ index, section });
      });
      return { ok: true, count: list.length };
    },
    /** Notes of a whole list on their way, kept until the change that names them (`store`). */
    async stage({ ns, meta, token, notes }) {
      const st = await stateFor(ns, meta);
      const staged = st.staging.get(token) ?? new Map();
      for (const [id, note] of notes) staged.set(id, note);
      st.staging.set(token, staged);
      return { ok: true };
    },
    // Not queued behind a running sync: a change reaches the device without waiting for the network.
    async store({ ns, key, change, meta }) {
      const st = await stateFor(ns, meta);
      const arrived = change.staged ? fromStaged(st, change) : change;
      return arrived ? storeChange(st, key, arrived) : { ok: false };
    },
    /**
     * With `early` ({ hidden }), for a page that waits for notes this device does not hold yet:
     * `progress({ opened })` gives it the start as `open` would, as soon as the first section it
     * shows has arrived, and `fill` the rest once the whole row is in.
     */
    async sync({ ns, meta, early, ...args }, progress) {
      const st = await stateFor(ns, meta);
      if (!early) return serial(st, () => sync(st, args));
      let settle;
      const settled = new Promise((resolve) => (settle = resolve));
      const give = (opened) => {
        st.opened = settled.then(() => {
          if (!isListValue(st.values.sections)) throw new Error("the notes did not arrive");
          return st.values.sections;
        });
        progress({ opened });
      };
      try {
        return await serial(st, () => sync(st, { ...args, early: { hidden: early.hidden, give } }));
      } finally {
        settle();
      }
    },
    /** The stored value of `key`; the trash handed to the page becomes its version. */
    async value({ ns, key, meta }) {
      const st = await stateFor(ns, meta);
      await whole(st);
      if (key === "trash") {
        st.page.trash = st.values.trash;
        st.pageTrash = undefined;
      }
      return { value: st.values[key] };
    },
    /**
     * The backup file of the notes this device holds: `record` as the backup's JSON text, its
     * `sections` member taken from the device copy and the notes' history as its last member
     * (when there is any), behind a `blob:` address that lives for `lifeMs`; null when the copy
     * is not a list. Made here, address included, since writing the text of a large notebook and
     * registering it as a file each hold a thread for long.
     */
    async backupFile({ ns, meta, record, lifeMs }) {
      const st = await stateFor(ns, meta);
      await whole(st);
      if (!isListValue(st.values.sections)) return { url: null };
      const backup = { ...record, sections: st.values.sections.sections };
      const member = await history.backupMember(ns, backup.sections);
      if (member) backup.history = member;
      const file = indentedJsonBlob(backup, BACKUP_DEPTH, "application/json");
      const url = URL.createObjectURL(file);
      setTimeout(() => URL.revokeObjectURL(url), lifeMs);
      return { url };
    },
    async takeUpdate({ ns, meta }) {
      const st = await stateFor(ns, meta);
      return serial(st, async () => {
        await whole(st);
        return updateFor(st);
      });
    },
    async ack({ ns, id, applied }) {
      const st = states.has(ns) ? await states.get(ns) : null;
      const snapshot = st?.updates.get(id);
      if (!snapshot) return { ok: false };
      st.updates.delete(id);
      if (applied) {
        st.page = { ...snapshot };
        st.pageTrash = undefined;
      }
      return { ok: true };
    },
    /** Forgets an account's state (its device copy was cleared). */
    async forget({ ns }) {
      states.delete(ns);
      await history.drop(ns);
      return { ok: true };
    },
  };

  return {
    /** Runs one request; `progress` receives the parts of a request that answers in parts. */
    handle(type, args, progress) {
      const op = ops[type];
      if (!op) return Promise.reject(new Error(`unknown request ${type}`));
      return op(args, progress);
    },
  };
}
