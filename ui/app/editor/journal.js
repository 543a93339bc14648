// The editor's journal: a page that goes away (a reload, a closed window) cannot wait for the
// persistence worker, so what the editor had not yet seen written is copied synchronously into
// local storage at `pagehide`, and put back into the notes once at the next start, where it is
// newer than the stored note. Pure apart from the storage handed in.

const isRecord = (v) => v !== null && typeof v === "object" && !Array.isArray(v);

/**
 * The editor's changes that no device write has taken yet, by note id: { title, content,
 * updatedAt }. `confirm` drops those a finished write held.
 */
export function createPendingEdits() {
  const edits = new Map();
  return {
    note(item) {
      if (typeof item?.id !== "string") return;
      edits.set(item.id, {
        id: item.id,
        title: item.title,
        content: item.content,
        updatedAt: Number(item.updatedAt) || 0,
      });
    },
    /** What a write starting now holds, for `confirm` once it has finished. */
    mark: () => new Map([...edits].map(([id, e]) => [id, e.updatedAt])),
    confirm(marked) {
      for (const [id, at] of marked) if (edits.get(id)?.updatedAt === at) edits.delete(id);
    },
    list: () => [...edits.values()],
  };
}

/**
 * Writes the entries; with none, a journal already there stays for the start that recovers it
 * (a page may go before its start got that far). Never throws.
 */
export function writeJournal(storage, key, entries) {
  if (!entries.length) return true;
  try {
    const earlier = readJournal(storage, key).filter((e) => !entries.some((n) => n.id === e.id));
    storage.setItem(key, JSON.stringify({ v: 1, entries: [...earlier, ...entries] }));
    return true;
  } catch {
    return false;
  }
}

/** The journal's entries; a missing or unreadable journal has none. */
export function readJournal(storage, key) {
  try {
    const parsed = JSON.parse(storage.getItem(key) ?? "null");
    const entries = Array.isArray(parsed?.entries) ? parsed.entries : [];
    return entries.filter(
      (e) => isRecord(e) && typeof e.id === "string" && Number.isFinite(Number(e.updatedAt)),
    );
  } catch {
    return [];
  }
}

export function clearJournal(storage, key) {
  try {
    storage.removeItem(key);
  } catch {
    // Local storage refused: the entries are older than the note after this start's write.
  }
}

function* notesOf(sections) {
  for (const section of Array.isArray(sections) ? sections : []) {
    if (!isRecord(section)) continue;
    const lists =
      section.structure === "grouped"
        ? (Array.isArray(section.groups) ? section.groups : []).map((g) => g?.items)
        : [section.items];
    for (const items of lists)
      for (const note of Array.isArray(items) ? items : []) if (isRecord(note)) yield note;
  }
}

/**
 * Puts each entry that is newer than its note into the note (its title and content), changing the
 * notes in place. Gives the ids of the notes changed; an entry whose note is not in the list, or
 * is as new or newer, changes nothing.
 */
export function applyJournal(sections, entries) {
  const byId = new Map(entries.map((e) => [e.id, e]));
  const changed = [];
  if (!byId.size) return changed;
  for (const note of notesOf(sections)) {
    const entry = byId.get(note.id);
    if (!entry || Number(entry.updatedAt) <= (Number(note.updatedAt) || 0)) continue;
    if (typeof entry.title === "string") note.title = entry.title;
    if ("content" in entry) note.content = entry.content;
    note.updatedAt = Number(entry.updatedAt);
    changed.push(note.id);
    byId.delete(note.id);
  }
  return changed;
}

/**
 * At start, once every note is in the list: the journal's newer entries go into their notes and
 * are written; the journal is cleared once that write is through (or when nothing was newer).
 * Gives the ids of the notes changed.
 */
export async function recoverJournal({ storage, key, sections, persist }) {
  const entries = readJournal(storage, key);
  if (!entries.length) return [];
  const changed = applyJournal(sections, entries);
  if (changed.length) await persist();
  clearJournal(storage, key);
  return changed;
}
