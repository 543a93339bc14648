// The version history of each account's notes, kept by the persistence worker in its own database
// (history-db.js): recording versions as the notes change, listing and reading them, pruning by
// age and size, purging the history of notes deleted for good, and dropping an account's history.
// Work for one account runs in order, one piece after the other.
import { htmlToText } from "../../shared/plain-text.js";
import { uid } from "../../shared/uid.js";
import { changeCounts, tokensOf, wordCount } from "../../shared/word-diff.js";
import { joinImages, splitImages } from "../store/notes-layout.js";
import { memberOf, versionsForBackup, versionsFromMember } from "./history-backup.js";
import { settle as request } from "../store/idb-request.js";
import {
  MAX_BYTES,
  foldOver,
  versionText,
  versionsToPrune,
  versionsToRecord,
} from "./history-rules.js";

// Age pruning runs with the first recording of each account in a worker's life, then at most
// this often.
const AGE_PRUNE_EVERY_MS = 6 * 60 * 60 * 1000;
// Per account, the words of this many notes' newest versions stay in memory for the summaries.
const TOKENS_KEPT = 64;
// What a version record costs beside its text.
const RECORD_BYTES = 200;

/** SHA-256 of a text, hex. */
export async function sha256(text) {
  const bytes = new TextEncoder().encode(text);
  const hash = new Uint8Array(await globalThis.crypto.subtle.digest("SHA-256", bytes));
  return Array.from(hash, (b) => b.toString(16).padStart(2, "0")).join("");
}

/**
 * `db`: history-db.js; `liveIds(ns)` resolves to the ids of every note the account still has (in
 * its notes or its trash); `maxBytes` the account's limit.
 */
export function createHistory({
  db,
  liveIds = async () => new Set(),
  now = Date.now,
  digest = sha256,
  maxBytes = MAX_BYTES,
}) {
  const accounts = new Map();

  function account(ns) {
    let a = accounts.get(ns);
    if (!a) {
      a = {
        queue: Promise.resolve(),
        newest: new Map(),
        tokens: new Map(),
        folds: new Map(),
        // Notes a save changed since the editor last closed them.
        touched: new Set(),
        prunedAt: null,
      };
      accounts.set(ns, a);
    }
    return a;
  }

  /** Runs `work` after everything asked before for the account. */
  function inTurn(ns, work) {
    const a = account(ns);
    const run = a.queue.then(() => work(a));
    a.queue = run.catch((e) => console.warn("[history]", e?.message ?? e));
    return run;
  }

  /** { at, hash, id } of a note's newest version, or null. */
  async function newestOf(a, ns, noteId) {
    if (a.newest.has(noteId)) return a.newest.get(noteId);
    const found = await db.run("readonly", async ({ versions }) => {
      const cursor = await request(
        versions.index("note").openCursor(db.noteRange(ns, noteId), "prev"),
      );
      return cursor ? cursor.value : null;
    });
    const newest = found ? { at: found.at, hash: found.hash, id: found.id } : null;
    a.newest.set(noteId, newest);
    return newest;
  }

  /** The words of a stored version's body. */
  async function tokensOfVersion(ns, id) {
    const body = await db.run("readonly", ({ bodies }) => request(bodies.get(id)));
    const text = Array.isArray(body?.text) ? body.text.join(" ") : "";
    return tokensOf(htmlToText(text));
  }

  /** Records `note`'s text as a version made at `when` (now unless given), or gives null. */
  async function record(a, ns, noteId, note, reason, when = now()) {
    const { title, content, hash } = versionText(note);
    const newest = await newestOf(a, ns, noteId);
    if (newest?.hash === hash) return null;
    // Strictly after the newest, so that the order of a note's versions is never a tie.
    const at = Math.max(when, (newest?.at ?? -Infinity) + 1);
    const { text, images } = splitImages(content);
    const digests = await Promise.all(images.map((image) => digest(image)));
    const tokens = tokensOf(htmlToText(content));
    let previous = newest ? a.tokens.get(noteId) : [];
    if (!previous) previous = await tokensOfVersion(ns, newest.id);
    const { added, removed } = changeCounts(previous, tokens);
    const meta = {
      id: uid("v"),
      ns,
      noteId,
      at,
      reason,
      title,
      words: wordCount(tokens),
      added,
      removed,
      bytes: RECORD_BYTES + title.length + text.reduce((n, t) => n + t.length, 0),
      images: digests,
      hash,
    };
    await db.run("readwrite", async (s) => {
      s.versions.put(meta);
      s.bodies.put({ text }, meta.id);
      let grown = meta.bytes;
      for (let i = 0; i < digests.length; i += 1) {
        const key = [ns, digests[i]];
        const image = await request(s.images.get(key));
        if (image) s.images.put({ ...image, refs: image.refs + 1 }, key);
        else {
          s.images.put({ refs: 1, bytes: images[i].length }, key);
          s.imageData.put(images[i], key);
          grown += images[i].length;
        }
      }
      const held = (await request(s.accounts.get(ns))) ?? { bytes: 0 };
      s.accounts.put({ ...held, bytes: held.bytes + grown }, ns);
    });
    remember(a, noteId, { at, hash, id: meta.id }, tokens);
    return meta;
  }

  function remember(a, noteId, newest, tokens) {
    a.newest.set(noteId, newest);
    a.tokens.delete(noteId);
    a.tokens.set(noteId, tokens);
    // The words remembered longest ago go first; the newest-version marks are small and stay.
    if (a.tokens.size > TOKENS_KEPT) a.tokens.delete(a.tokens.keys().next().value);
  }

  /** Deletes versions (metas given) with their bodies and the images only they held. */
  async function remove(ns, metas) {
    if (metas.length === 0) return;
    await db.run("readwrite", async (s) => {
      let freed = 0;
      const refs = new Map();
      for (const v of metas) {
        s.versions.delete(v.id);
        s.bodies.delete(v.id);
        freed += v.bytes;
        for (const d of v.images ?? []) refs.set(d, (refs.get(d) ?? 0) + 1);
      }
      for (const [d, n] of refs) {
        const key = [ns, d];
        const image = await request(s.images.get(key));
        if (!image) continue;
        if (image.refs > n) s.images.put({ ...image, refs: image.refs - n }, key);
        else {
          s.images.delete(key);
          s.imageData.delete(key);
          freed += image.bytes;
        }
      }
      const held = (await request(s.accounts.get(ns))) ?? { bytes: 0 };
      s.accounts.put({ ...held, bytes: Math.max(0, held.bytes - freed) }, ns);
    });
  }

  async function prune(a, ns) {
    const { versions, images, bytes } = await db.run("readonly", async (s) => {
      const range = db.accountRange(ns);
      const [all, keys, refs, held] = await Promise.all([
        request(s.versions.index("age").getAll(range)),
        request(s.images.getAllKeys(range)),
        request(s.images.getAll(range)),
        request(s.accounts.get(ns)),
      ]);
      return {
        versions: all,
        images: new Map(keys.map((k, i) => [k[1], refs[i]])),
        bytes: held?.bytes ?? 0,
      };
    });
    a.prunedAt = now();
    const live = await liveIds(ns);
    const gone = new Set(versionsToPrune(versions, { live, now: now(), bytes, images, maxBytes }));
    if (gone.size === 0) return;
    await remove(
      ns,
      versions.filter((v) => gone.has(v.id)),
    );
    for (const v of versions)
      if (gone.has(v.id) && a.newest.get(v.noteId)?.id === v.id) forget(a, v.noteId);
  }

  function forget(a, noteId) {
    a.newest.delete(noteId);
    a.tokens.delete(noteId);
    a.folds.delete(noteId);
  }

  async function pruneWhenDue(a, ns) {
    const held = await db.run("readonly", ({ accounts: s }) => request(s.get(ns)));
    const ageDue = a.prunedAt === null || now() - a.prunedAt >= AGE_PRUNE_EVERY_MS;
    if (ageDue || (held?.bytes ?? 0) > maxBytes) await prune(a, ns);
  }

  /** The version records of one note, newest first. */
  async function versionsOf(ns, noteId) {
    const metas = await db.run("readonly", ({ versions }) =>
      request(versions.index("note").getAll(db.noteRange(ns, noteId))),
    );
    return metas.reverse();
  }

  return {
    /**
     * Records what a change of account `ns`'s notes from `before` to `after` (notes values, never
     * changed afterwards) replaced: by a save (`reason` "save": once the note's newest version is
     * older than the fold time; a note that left the notes always, as "trash"), by another
     * device's text ("merge") or by a restore ("restore"), always. Resolves once recorded.
     */
    recordVersions(ns, before, after, reason) {
      if (before === after) return Promise.resolve();
      return inTurn(ns, async (a) => {
        let recorded = 0;
        for (const [noteId, note, why, always] of versionsToRecord(before, after, reason)) {
          if (reason === "save") a.touched.add(noteId);
          if (!note) continue;
          if (!always) {
            const newest = await newestOf(a, ns, noteId);
            const last = Math.max(newest?.at ?? -Infinity, a.folds.get(noteId) ?? -Infinity);
            if (!foldOver(Number.isFinite(last) ? last : null, now())) continue;
            a.folds.set(noteId, now());
          }
          if (await record(a, ns, noteId, note, why)) recorded += 1;
        }
        if (recorded > 0) await pruneWhenDue(a, ns);
      });
    },
    /**
     * Records `note` as it is now: a restore is about to replace it, or the editor closed it
     * ("close": only when a save changed it since the editor last closed it).
     */
    recordNote(ns, note, reason) {
      return inTurn(ns, async (a) => {
        if (typeof note?.id !== "string") return null;
        if (reason === "close" && !a.touched.delete(note.id)) return null;
        const meta = await record(a, ns, note.id, note, reason);
        if (meta) await pruneWhenDue(a, ns);
        return meta;
      });
    },
    /** The versions of a note, newest first, without their bodies. */
    list(ns, noteId) {
      return inTurn(ns, () => versionsOf(ns, noteId));
    },
    /** One version whole: its record with `title` and `content` (images back in), or null. */
    version(ns, versionId) {
      return inTurn(ns, () =>
        db.run("readonly", async (s) => {
          const meta = await request(s.versions.get(versionId));
          if (!meta || meta.ns !== ns) return null;
          const body = await request(s.bodies.get(versionId));
          const images = await Promise.all(
            meta.images.map((d) => request(s.imageData.get([ns, d]))),
          );
          const text = Array.isArray(body?.text) ? body.text : [""];
          return {
            ...meta,
            content: joinImages(
              text,
              images.map((i) => i ?? ""),
            ),
          };
        }),
      );
    },
    /**
     * The manual backup's "history" member (history-backup.js) for the notes `ids` (a set), taking
     * at most `budget` bytes; null when it would carry no version.
     */
    backupMember(ns, ids, budget) {
      return inTurn(ns, () =>
        db.run("readonly", async (s) => {
          const range = db.accountRange(ns);
          const [versions, keys, records] = await Promise.all([
            request(s.versions.index("age").getAll(range)),
            request(s.images.getAllKeys(range)),
            request(s.images.getAll(range)),
          ]);
          const imageBytes = new Map(keys.map((k, i) => [k[1], records[i].bytes]));
          const chosen = versionsForBackup(versions, { ids, imageBytes, budget });
          if (chosen.length === 0) return null;
          const digests = [...new Set(chosen.flatMap((v) => v.images))];
          const [bodies, data] = await Promise.all([
            Promise.all(chosen.map((v) => request(s.bodies.get(v.id)))),
            Promise.all(digests.map((d) => request(s.imageData.get([ns, d])))),
          ]);
          return memberOf(chosen, bodies, new Map(digests.map((d, i) => [d, data[i]])));
        }),
      );
    },
    /**
     * Adds the versions of a backup's "history" member for the notes a restore brought, `renamed`
     * mapping their ids in the backup to their ids now, with the times they were made. Resolves
     * to how many were added.
     */
    restoreMember(ns, member, renamed) {
      return inTurn(ns, async (a) => {
        let added = 0;
        for (const v of versionsFromMember(member, renamed))
          if (await record(a, ns, v.noteId, v, v.reason, v.at)) added += 1;
        if (added > 0) await prune(a, ns);
        return added;
      });
    },
    /** Removes every version of the notes `ids` (deleted for good). */
    purge(ns, ids) {
      return inTurn(ns, async (a) => {
        for (const noteId of ids) {
          await remove(ns, await versionsOf(ns, noteId));
          forget(a, noteId);
        }
      });
    },
    /** Removes the account's whole history (its device data is being removed). */
    dropAccount(ns) {
      return inTurn(ns, async (a) => {
        await db.run("readwrite", async (s) => {
          const range = db.accountRange(ns);
          const ids = await request(s.versions.index("age").getAllKeys(range));
          for (const id of ids) {
            s.versions.delete(id);
            s.bodies.delete(id);
          }
          s.images.delete(range);
          s.imageData.delete(range);
          s.accounts.delete(ns);
        });
        a.newest.clear();
        a.tokens.clear();
        a.folds.clear();
        a.touched.clear();
        a.prunedAt = null;
      });
    },
    /** The bytes the account's history holds. */
    bytesOf: (ns) =>
      inTurn(ns, () =>
        db.run("readonly", async ({ accounts: s }) => (await request(s.get(ns)))?.bytes ?? 0),
      ),
  };
}
