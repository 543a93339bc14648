// A notebook that holds one note id in two places (a restore of earlier versions could make one)
// is mended before it is merged, so that devices stuck on it agree again: the note keeps its id
// where its newest edit is; a second copy whose fields or body differ stays beside it as a
// conflict copy, under an id made from the id and its content (two devices mending the same
// notebook make the same copy, which their merge then holds once); an identical copy goes.
import { contentHash } from "./content-hash.js";
import { isGrouped, isRecord } from "./notebook-index.js";

const listOf = (v) => (Array.isArray(v) ? v : []);
const time = (rec) => Number(rec?.updatedAt) || 0;

function* noteSlots(sections) {
  for (const [s, section] of listOf(sections).entries()) {
    if (!isRecord(section)) continue;
    if (isGrouped(section)) {
      for (const [g, group] of listOf(section.groups).entries())
        if (isRecord(group))
          for (const [i, rec] of listOf(group.items).entries())
            if (isRecord(rec)) yield { s, g, i, rec };
    } else
      for (const [i, rec] of listOf(section.items).entries())
        if (isRecord(rec)) yield { s, g: null, i, rec };
  }
}

/**
 * The notebook with every note id once; the very list when it already is. `parts` gives a note's
 * [fields, body] fingerprints, `copyOf(rec, id)` the conflict copy of a version, `baseOf(id)` the
 * fingerprints both devices last agreed on (a copy still as it was then holds no edit and goes).
 */
export function withUniqueNoteIds(sections, parts, copyOf, baseOf = () => undefined) {
  const byId = new Map();
  let twice = false;
  for (const slot of noteSlots(sections)) {
    if (typeof slot.rec.id !== "string" || slot.rec.id === "") continue;
    const seen = byId.get(slot.rec.id);
    if (seen) {
      seen.push(slot);
      twice = true;
    } else byId.set(slot.rec.id, [slot]);
  }
  if (!twice) return sections;

  // Copies of the lists that change, made once each.
  const out = [...sections];
  const lists = new Map();
  const listAt = (s, g) => {
    const key = `${s}\n${g ?? ""}`;
    if (!lists.has(key)) {
      const section = (out[s] = out[s] === sections[s] ? { ...sections[s] } : out[s]);
      if (g === null) lists.set(key, (section.items = [...section.items]));
      else {
        if (section.groups === sections[s].groups) section.groups = [...section.groups];
        const group = (section.groups[g] = { ...section.groups[g] });
        lists.set(key, (group.items = [...group.items]));
      }
    }
    return lists.get(key);
  };
  const gone = [];
  for (const [id, slots] of byId) {
    if (slots.length < 2) continue;
    const keeper = slots.reduce((a, b) => (time(b.rec) > time(a.rec) ? b : a));
    const [keptRest, keptBody] = parts(keeper.rec);
    const made = new Set();
    for (const slot of slots) {
      if (slot === keeper) continue;
      const [rest, body] = parts(slot.rec);
      const copyId = `i_${contentHash(`${id}\n${rest}\n${body}`).replace(/[^a-z0-9]/g, "_")}`;
      const base = baseOf(id);
      const unchanged = base !== undefined && rest === base[0] && body === base[1];
      if ((rest === keptRest && body === keptBody) || unchanged || made.has(copyId))
        gone.push(slot);
      else {
        made.add(copyId);
        listAt(slot.s, slot.g)[slot.i] = copyOf(slot.rec, copyId);
      }
    }
  }
  // Removed last and from the end, so the places of the others stay right.
  gone.sort((a, b) => b.i - a.i);
  for (const slot of gone) listAt(slot.s, slot.g).splice(slot.i, 1);
  return out;
}
