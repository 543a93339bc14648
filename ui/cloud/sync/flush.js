// The flush: pushes every pending key in the order it was first marked. One runs at a time.
import { CONFLICT_DETAILS } from "../store/bookkeeping.js";
import { isNotesKey, isSyncedKey } from "../store/keys.js";
import { serializeValue } from "../store/quick-hash.js";

/** `notes` pushes the notes and the trash (notes-client.js), together. */
export function createFlusher({ scope, book, rows, pusher, notes }) {
  let running = null;

  async function pushKey(key) {
    const mark = scope.writeMark(key);
    const value = await scope.localGet(key);
    if (value === null) {
      pusher.cleanIfUnchanged(key, mark);
      return { ok: true };
    }
    const { text, hash } = serializeValue(value);
    // Refused as too large before: it stays pending, and the keys after it still go out.
    if (pusher.isTooLarge(key, hash)) return { ok: false, tooLarge: true };

    const seen = await rows.read(key);
    const cloudSeenAt = book.getMeta(key).cloudUpdatedAt;
    if (!seen.error && seen.row && seen.row.value != null && cloudSeenAt !== 0) {
      if (Date.parse(seen.row.updated_at) > cloudSeenAt) {
        console.warn(
          `[conflict] ${key}: baska cihazda degisiklik yapilmis. Yerel surum tercih ediliyor.`,
        );
        book.logConflict(key, "local-wins", CONFLICT_DETAILS["local-wins"]);
      }
    }

    const result = await pusher.push(key, text, hash, mark);
    if (result.ok) console.log(`[sync] ${key} buluta gonderildi`);
    else console.warn(`[sync] ${key} basarisiz: ${result.error?.message ?? result.error}`);
    return result;
  }

  async function pushNotes(keys) {
    const pending = keys.filter(isNotesKey);
    const result = await notes.flush(pending);
    if (result.ok) console.log(`[sync] ${pending.join(", ")} buluta gonderildi`);
    else
      console.warn(
        `[sync] ${pending.join(", ")} basarisiz: ${result.error?.message ?? result.error}`,
      );
    return result;
  }

  async function run() {
    const keys = book.getDirtyKeys();
    if (keys.length === 0) return;
    console.log(`[sync] ${keys.length} bekleyen kayit senkronize ediliyor...`);
    let notesDone = false;
    for (const key of keys) {
      if (!isSyncedKey(key)) {
        book.markClean(key);
        continue;
      }
      if (isNotesKey(key) && notesDone) continue;
      const result = isNotesKey(key) ? await pushNotes(keys) : await pushKey(key);
      notesDone ||= isNotesKey(key);
      // A failed push holds back every later key, except a value refused for its size: that one
      // would fail the same way forever.
      if (!result.ok && !result.tooLarge) return;
    }
  }

  return {
    /** `syncDirtyKeys`: a call while a flush runs gets the running one. */
    syncDirtyKeys() {
      if (!running) {
        running = run().finally(() => {
          running = null;
        });
      }
      return running;
    },
  };
}
