// The one in-memory notes list of the window and the operations that read or write it as a
// whole. Views keep only the active identifiers and look records up here on every use.

import {
  normalizeSections,
  orderVisible,
  sectionsFromLegacy,
  storedSectionsList,
  toFlat,
  toGrouped,
} from "../rules/notes-rules.js";
import { carryDerived } from "../content/note-text.js";
import { settings } from "./settings.js";

export const notesState = {
  sections: [],
  activeSectionId: null,
  activeGroupId: null,
  activeItemId: null,
  /**
   * True once the list came from a stored value or was written in this window. An empty list that
   * only means "nothing could be loaded" must never be written over the account's notes.
   */
  hasStoredList: false,
};

// Other modules join the save path without this module knowing them: the editor copies its
// unsaved typing in before the write (and may return what to do once the device holds it), the
// sync indicator refreshes after it.
const persistHooks = { before: [], after: [] };

export function onPersist({ before, after } = {}) {
  if (before) persistHooks.before.push(before);
  if (after) persistHooks.after.push(after);
}

/** Active section is redrawn after a conversion by whichever view module registers here. */
const redrawHooks = [];
export function onActiveSectionChanged(redraw) {
  redrawHooks.push(redraw);
}

/** Takes a list read from the store. */
export function setSections(list) {
  carryDerived(notesState.sections, list);
  notesState.sections = list;
  notesState.hasStoredList = true;
}

export function normalizeSectionsList() {
  normalizeSections(notesState.sections);
}

export function visibleSections() {
  return orderVisible(notesState.sections, settings.hiddenSections);
}

export function findSectionById(id) {
  return notesState.sections.find((s) => s?.id === id) ?? null;
}

export function findGroupById(id) {
  for (const section of notesState.sections) {
    if (section?.structure !== "grouped" || !Array.isArray(section.groups)) continue;
    const group = section.groups.find((g) => g?.id === id);
    if (group) return group;
  }
  return null;
}

export function getActiveSection() {
  return findSectionById(notesState.activeSectionId);
}

export function getActiveGroup() {
  const section = getActiveSection();
  if (!section || !Array.isArray(section.groups)) return null;
  return section.groups.find((g) => g?.id === notesState.activeGroupId) ?? null;
}

export function getActiveItems() {
  const section = getActiveSection();
  if (!section) return [];
  if (section.structure === "grouped") {
    const group = getActiveGroup();
    return Array.isArray(group?.items) ? group.items : [];
  }
  return Array.isArray(section.items) ? section.items : [];
}

export function getActiveItem() {
  return getActiveItems().find((it) => it?.id === notesState.activeItemId) ?? null;
}

async function writeSections(save) {
  const whenWritten = persistHooks.before
    .map((before) => before())
    .filter((then) => typeof then === "function");
  notesState.hasStoredList = true;
  try {
    // The facade hands over only what changed since the last write; the whole value is kept and
    // uploaded off the page's thread.
    const result = await save(notesState.sections);
    for (const written of whenWritten) written(result);
    return result;
  } finally {
    for (const after of persistHooks.after) after();
  }
}

/**
 * Writes the whole list; completes when the device write and one upload attempt have ended, and
 * fails when the device write fails. Most callers start it without waiting: the list in memory
 * keeps the change and the next write stores it, so their failure needs no handling.
 */
export function persistSections(api = globalThis.api) {
  const written = writeSections((list) => api.saveNotes(list));
  written.catch(() => {});
  return written;
}

/**
 * Writes the whole list to the device, marked for a push the caller starts when it is ready;
 * fails when the device write fails.
 */
export function persistSectionsToDevice(api = globalThis.api) {
  return writeSections((list) => api.saveNotesLocal(list));
}

/**
 * Writes the list to the device only, marked for a later push. A window that could not load the
 * notes (offline, no device copy) holds an empty list that would otherwise be pushed over the
 * account's real notes, so it writes nothing.
 */
export async function persistSectionsLocal(api = globalThis.api) {
  if (!notesState.hasStoredList) return;
  await api.saveNotesLocal(notesState.sections);
}

// Settles once every section's notes are in the list (see `migrateLegacyIfNeeded`).
let complete = Promise.resolve(false);

/**
 * Settles once the list holds every stored note (whole-list work waits for it at start), telling
 * whether sections were added to the list meanwhile.
 */
export const whenNotesComplete = () => complete;

/**
 * Fills the list at start from what the device holds, or else from the backend: the first visible
 * section comes with its notes at once, the others' notes follow without holding the page
 * (`whenNotesComplete`). With no stored notes at all, sections are built from the older
 * `courses`/`books` values. An empty list is never written here, so a device that could not
 * reach the account's notes cannot overwrite them with nothing.
 */
export async function migrateLegacyIfNeeded(api = globalThis.api) {
  const open = (fromBackend = false) =>
    api.openNotes({
      hidden: settings.hiddenSections,
      fromBackend,
      current: () => notesState.sections,
    });
  let opened = await open();
  // Nothing on this device yet: the account's notes come from the backend, the first section as
  // soon as it has arrived.
  if (!opened.found) opened = await open(true);
  if (opened.list) {
    setSections(opened.list);
    normalizeSectionsList();
    complete = opened.filled.then(
      (added) => {
        normalizeSectionsList();
        // A first start may have shown none of the sections that came first (all hidden): the
        // redraw then opens the first one shown.
        if (added || findSectionById(notesState.activeSectionId))
          for (const redraw of redrawHooks) redraw();
        return added;
      },
      // The list stays partial and the facade refuses to write it, so nothing stored is lost.
      (e) => {
        console.warn("[load] notlarin tamami okunamadi:", e?.message ?? e);
        return false;
      },
    );
    return;
  }
  const list = storedSectionsList(opened.found ? opened.value : await api.load("sections"));
  if (list) {
    setSections(list);
    normalizeSectionsList();
    return;
  }
  console.log("[migration] sections kaydi yok, eski courses/books kayitlari araniyor");
  const courses = await api.load("courses");
  const books = await api.load("books");
  const built = sectionsFromLegacy(courses, books);
  notesState.sections = built;
  if (built.length === 0) return;
  await persistSections(api);
  console.log(`[migration] eski kayitlardan ${built.length} bolum olusturuldu`);
}

async function convert(sectionId, persist, change) {
  const section = findSectionById(sectionId);
  if (!section || !change(section)) return;
  if (!persist) return;
  await persistSections();
  if (sectionId === notesState.activeSectionId) for (const redraw of redrawHooks) redraw();
}

export function convertToGrouped(sectionId, persist = true) {
  return convert(sectionId, persist, (s) => toGrouped(s));
}

export function convertToFlat(sectionId, persist = true) {
  return convert(sectionId, persist, (s) => toFlat(s));
}
