// The notes and the trash as the page reaches them: through the notes engine in the persistence
// worker (notes-channel.js), with the sync bookkeeping (meta records, pending marks, conflict log) kept
// here in local storage as for every other key. The page's notes list is handed over by what
// changed (notes-tracker.js), and another device's changes come back the same way.
import { NOTES_KEYS } from "../store/keys.js";
import { hasPlainIds, notesById, shapeOf } from "./notes-shape.js";
import { createPageTracker } from "./notes-tracker.js";

const NOTES_PER_MESSAGE = 500;

const isGrouped = (section) => section?.structure === "grouped";

/**
 * Puts the notes of one section, as they arrived, into the page's section of the same id, in
 * place: notes the page added meanwhile stay after them.
 */
function fillSection(target, arrived) {
  const listOf = (v) => (Array.isArray(v) ? v : []);
  if (isGrouped(arrived) && isGrouped(target)) {
    for (const group of listOf(arrived.groups)) {
      const mine = listOf(target.groups).find((g) => g.id === group.id);
      if (mine) mine.items = [...listOf(group.items), ...listOf(mine.items)];
      else target.groups.push(group);
    }
    return;
  }
  const notes = isGrouped(arrived)
    ? listOf(arrived.groups).flatMap((g) => listOf(g.items))
    : listOf(arrived.items);
  if (notes.length === 0) return;
  if (isGrouped(target)) {
    const first = listOf(target.groups)[0];
    if (first) first.items = [...notes, ...listOf(first.items)];
    else {
      // Made grouped while its notes were on their way: they form its general group.
      const at = Date.now();
      const id = `${target.id}_genel`;
      target.groups = [
        { id, name: "Genel", icon: "📁", items: notes, sortOrder: 0, createdAt: at, updatedAt: at },
      ];
    }
  } else target.items = [...notes, ...listOf(target.items)];
}

/**
 * channel: the line to the engine; scope: the account's namespace and the store gate; book: the
 * bookkeeping; getUid: the active account; auth(): what a backend request of this window's
 * account carries, or { error }; onPending(): schedules the retry of a failed push;
 * onTooLarge(key): a value the backend refused as too large (told once per value);
 * onDeviceFailed(): the device copy could not be written (the value still goes to the backend).
 */
export function createNotesClient({
  channel,
  scope,
  book,
  getUid,
  auth,
  onPending,
  onTooLarge,
  onDeviceFailed = () => {},
  now = Date.now,
}) {
  const tracker = createPageTracker();
  const tooLarge = new Set();
  let posted = 0;
  let staged = 0;
  let filled = Promise.resolve();

  const context = () => ({
    ns: scope.namespacePrefix(),
    meta: { sections: book.getMeta("sections"), trash: book.getMeta("trash") },
  });
  async function call(type, args = {}, onProgress) {
    await scope.ready();
    return channel.request(type, { ...context(), ...args }, onProgress);
  }
  const dirtyFlags = () => Object.fromEntries(NOTES_KEYS.map((k) => [k, book.isDirty(k)]));
  const pendingKeys = () => NOTES_KEYS.filter((k) => book.isDirty(k));

  /** The engine's answer written into the bookkeeping. */
  function record(result) {
    for (const key of NOTES_KEYS) {
      const row = result.rows?.[key];
      if (!row) continue;
      if (row.ms !== undefined) {
        const meta = book.getMeta(key);
        if (meta.cloudUpdatedAt !== row.ms || meta.cloudStamp !== row.stamp)
          book.setMeta(key, {
            ...meta,
            cloudUpdatedAt: row.ms,
            cloudStamp: row.stamp,
            localUpdatedAt: row.adopted
              ? Math.max(meta.localUpdatedAt, row.ms)
              : meta.localUpdatedAt,
          });
      }
      if (row.clean) book.markClean(key);
    }
    for (const [key, direction, detail] of result.log ?? [])
      book.logConflict(key, direction, detail);
    if (result.tooLarge && result.hash !== undefined) {
      const id = `${result.failedKey}\n${result.hash}`;
      if (!tooLarge.has(id)) {
        tooLarge.add(id);
        onTooLarge?.(result.failedKey);
      }
    }
  }

  async function syncWith(args, onProgress) {
    const a = await auth();
    if (a.error) return { error: a.error };
    const result = await call("sync", { auth: a, dirty: dirtyFlags(), ...args }, onProgress);
    record(result);
    return result;
  }

  /**
   * The start of notes this device does not hold yet, from the backend: as `open` answers, given
   * as soon as the first section the page shows has arrived (`more`: sections after it are still
   * on their way and come with `fill`), or once the backend was asked, when it had no list.
   */
  async function openFromBackend(hidden) {
    let early = null;
    let told;
    const toldEarly = new Promise((resolve) => (told = resolve));
    const synced = syncWith(
      { check: true, push: pendingKeys(), early: { hidden } },
      ({ opened }) => {
        early = opened;
        told();
      },
    );
    await Promise.race([toldEarly, synced]);
    if (!early) return call("open", { hidden });
    synced.catch((e) => console.warn("[load] notlar indirilemedi:", e?.message ?? e));
    return { ...early, more: true };
  }

  /**
   * The change as it travels: a whole notes list goes ahead a few hundred notes per message and
   * the change names them by its shape, since one message copying a large notebook would hold
   * the page for as long as the copy takes.
   */
  async function handOver(key, change) {
    const list = change.whole?.sections;
    if (key !== "sections" || !hasPlainIds(list)) return change;
    const notes = [...notesById(list)];
    if (notes.length <= NOTES_PER_MESSAGE) return change;
    staged += 1;
    for (let at = 0; at < notes.length; at += NOTES_PER_MESSAGE)
      await call("stage", { token: staged, notes: notes.slice(at, at + NOTES_PER_MESSAGE) });
    const { whole, ...rest } = change;
    return {
      ...rest,
      staged: { token: staged, shape: shapeOf(list), value: { ...whole, sections: null } },
    };
  }

  /**
   * Stores a change of `key` with the engine; true when it is held in memory but the device copy
   * could not be written. Rejects when the engine could not take it at all.
   */
  async function store(key, change, whole) {
    let travelling = await handOver(key, change);
    posted += 1;
    let result = await call("store", { key, change: travelling });
    if (result.needWhole) {
      travelling = await handOver(key, { whole: whole() });
      posted += 1;
      result = await call("store", { key, change: travelling });
    }
    if (!result.ok) throw new Error("notes could not be stored on the device");
    book.setMeta(key, { ...book.getMeta(key), localUpdatedAt: now() });
    for (const other of result.touched ?? []) markPending(other);
    if (result.deviceFailed) onDeviceFailed();
    return Boolean(result.deviceFailed);
  }

  /** A save's answer, saying so when the device copy was not written. */
  const told = (answer, deviceFailed) => (deviceFailed ? { ...answer, deviceFailed } : answer);

  /** After a stored change: marked pending and pushed, as `save` answers. */
  async function push(key) {
    if (!getUid()) return { ok: true, synced: false, noUser: true };
    const wasDirty = book.isDirty(key);
    book.markDirty(key);
    const result = await syncWith({ push: [key] });
    if (result.skipped?.includes(key)) {
      if (!wasDirty) book.markClean(key);
      return { ok: true, synced: true, skipped: true };
    }
    if (!result.error) return { ok: true, synced: true };
    console.log(`[save] ${key} yerele yazildi, bulut bekliyor`);
    onPending();
    return { ok: true, synced: false, pending: true };
  }

  const markPending = (key) => {
    if (getUid()) book.markDirty(key);
  };

  /**
   * The page's list, handed over by what changed since it was last handed over: { changed,
   * deviceFailed }.
   */
  async function storeList(list) {
    await filled;
    const { change, commit } = tracker.changes(list);
    if (change === null) return { changed: false, deviceFailed: false };
    const deviceFailed = await store("sections", change, () => ({ sections: list }));
    commit();
    return { changed: true, deviceFailed };
  }

  return {
    /** `load` of the facade for the notes and the trash: the backend asked first, when reachable. */
    async load(key) {
      const result = await syncWith({ check: true });
      if (result.error) console.log(`[load] bulut erisilemedi, yerel kullaniliyor: ${key}`);
      return (await call("value", { key })).value;
    },
    /**
     * `save` of the facade for a whole value. A notes value saved whole replaces the notes; the
     * trash is the page's own list, merged with what came from another device meanwhile.
     */
    async save(key, value) {
      if (key === "sections") tracker.reset();
      const deviceFailed = await store(key, { whole: value, replace: key === "sections" });
      return told(await push(key), deviceFailed);
    },
    async saveLocal(key, value) {
      if (key === "sections") tracker.reset();
      const deviceFailed = await store(key, { whole: value, replace: key === "sections" });
      markPending(key);
      return told({ ok: true, local: true }, deviceFailed);
    },
    /** The flush's part: pushes the pending notes keys. { ok } or { error, tooLarge }. */
    async flush(keys) {
      const result = await syncWith({ push: keys });
      return result.error
        ? { ok: false, error: result.error, tooLarge: result.tooLarge }
        : { ok: true };
    },
    forget: () => call("forget"),

    /** Lets the engine begin reading the device copy while the page still prepares `openList`. */
    prepare: () => call("prepare"),
    /**
     * Opens the stored notes for the page: { found: false }, { found: true, value } for a value
     * that is not a plain list, or { found: true, list, first, filled } where `list` holds the
     * first visible section (index `first`) with its notes and every other section still without
     * them; `filled` settles once they are all in `list` (added in place, in each section's
     * records; sections that came after the first from the backend are added at the end) and
     * tells whether sections were added. `onSection(section)` is told of each section as its
     * notes arrive. `fromBackend`: the device holds no notes; they come from the backend.
     * `current()` gives the page's list as it is by then (it may have made a new one meanwhile).
     */
    async openList({ hidden, onSection, fromBackend = false, current } = {}) {
      const opened = fromBackend ? await openFromBackend(hidden) : await call("open", { hidden });
      if (!opened.found) return { found: false };
      if (!opened.sections) return { found: true, value: opened.whole };
      const list = opened.sections;
      const given = new Set(list.map((s) => s?.id));
      tracker.reset();
      tracker.rememberList(list);
      const arrived = new Map();
      filled = call("fill", { first: opened.first }, ({ index, section }) =>
        arrived.set(index, section),
      ).then(() => {
        let added = false;
        for (const [index, section] of arrived) {
          const target =
            list[index]?.id === section.id ? list[index] : list.find((s) => s.id === section.id);
          if (target) {
            fillSection(target, section);
            tracker.rememberFilled(target, section);
            onSection?.(target);
          } else if (opened.more && !given.has(section.id)) {
            const into = current?.() ?? list;
            into.push(section);
            tracker.rememberAdded(into, section);
            onSection?.(section);
            added = true;
          }
        }
        return added;
      });
      return { found: true, list, first: opened.first, filled };
    },
    /** `persistSections`: the list's changes to the device, then one push. */
    async saveList(list) {
      const { deviceFailed } = await storeList(list);
      return told(await push("sections"), deviceFailed);
    },
    /** The list's changes to the device only, marked for a later push. */
    async saveListLocal(list) {
      const { deviceFailed } = await storeList(list);
      markPending("sections");
      return told({ ok: true, local: true }, deviceFailed);
    },
    /**
     * The `blob:` address of a backup's file with `payload` as its text, alive for `lifeMs`: the
     * notes written from the device copy once the page's changes are handed over. Null when the
     * device copy cannot give it.
     */
    async backupFile(payload, lifeMs) {
      if ((await storeList(payload.sections)).changed) markPending("sections");
      const record = { ...payload, sections: null };
      return (await call("backupFile", { record, lifeMs })).url;
    },
    /** Asks the backend whether the notes changed and takes them in; { update } tells the page. */
    async refresh() {
      const result = await syncWith({ check: true, push: pendingKeys() });
      return { update: Boolean(result.update), error: result.error };
    },
    /**
     * Brings the page's list up to the stored notes: { applied: false } when the page has a
     * change of its own to hand over first (it is handed over) or `canApply()` says no once the
     * update is there, else { applied: true, list, trash } with the new list (or null when only
     * the trash changed) and the trash (undefined when unchanged).
     */
    async takeUpdate(list, { canApply = () => true } = {}) {
      await filled;
      // An empty list never handed over is the window that found no notes: nothing of its own.
      const untouched = () => list.length === 0 && !tracker.knows(list);
      const unchanged = () => untouched() || tracker.changes(list).change === null;
      if (!unchanged()) {
        // Handed over like a device-only save: it goes out with the next flush.
        await storeList(list);
        markPending("sections");
        return { applied: false };
      }
      const update = await call("takeUpdate");
      const fits = update.received === posted && unchanged() && canApply();
      const next = fits && update.sections ? tracker.apply(list, update.sections) : null;
      const applied = fits && (update.sections === null || next !== null);
      call("ack", { id: update.id, applied }).catch(() => {});
      if (!applied) {
        if (fits) tracker.reset();
        return { applied: false };
      }
      return { applied: true, list: next, trash: update.trash };
    },
  };
}
