// The quick search palette: finds any note of the visible sections by its title, its text or its
// section's name and opens it in the editor. Its entries are a snapshot taken at each opening.

import { openItemEditor } from "../editor/editor.js";
import { debounce } from "../rules/debounce.js";
import { idleWork } from "../rules/idle-work.js";
import { findSectionById, notesState, onPersist, visibleSections } from "../state/notes.js";
import { settings } from "../state/settings.js";
import { openGroup, openSection } from "../views/navigation.js";
import {
  clampHighlight,
  collectEntries,
  matchEntries,
  moveHighlight,
  paletteQuery,
} from "./palette-rules.js";
import {
  bindPalette,
  hidePalette,
  isPaletteShown,
  paletteFieldText,
  renderPaletteResults,
  showPalette,
} from "./palette-view.js";

const TYPING_MS = 90;

const palette = {
  entries: [],
  matches: [],
  highlight: 0,
  /** The element that had the input focus before the palette took it. */
  returnFocus: null,
};

function draw() {
  const q = paletteQuery(paletteFieldText());
  palette.matches = matchEntries(palette.entries, q);
  palette.highlight = clampHighlight(palette.highlight, palette.matches.length);
  renderPaletteResults(palette.matches, palette.highlight, q);
}

const redrawAfterTyping = debounce(() => {
  palette.highlight = 0;
  draw();
}, TYPING_MS);

export const isPaletteOpen = isPaletteShown;

// The entries are kept between openings while the notes stay the same: the same list in memory, no
// write since (every change of the notes is written), the same hidden sections. A change makes the
// next opening, or the window's next idle time, build them again; each note's search text is kept
// on its own, so only the notes that changed are lower-cased again.
let writes = 0;
const index = { entries: null, key: null };

const indexKey = () => ({
  sections: notesState.sections,
  writes,
  hidden: JSON.stringify(settings.hiddenSections),
});
const sameKey = (a, b) =>
  a !== null && a.sections === b.sections && a.writes === b.writes && a.hidden === b.hidden;

/** Builds the entries one note per step, ahead of the next opening (start/prepare-when-idle.js). */
export function* preparePalette() {
  const key = indexKey();
  if (sameKey(index.key, key)) return;
  const entries = [];
  yield* collectEntries(visibleSections(), entries);
  // Notes that changed while this ran are taken up by the next pass.
  if (sameKey(key, indexKey())) Object.assign(index, { entries, key });
}

// Opened before the entries were prepared (right after a new list arrived), the palette takes what
// it can collect in a short budget, shows, and fills the rest while open, a few milliseconds at a
// time, redrawn as the entries come in.
const OPENING_BUDGET_MS = 8;
const FILL_REDRAW_MS = 100;
let filling = null;
const fill = idleWork(() => filling(), { idle: (run) => setTimeout(run, 0) });

function* fillWhileOpen(key, entries) {
  let drawnAt = performance.now();
  const steps = collectEntries(visibleSections(), entries);
  while (!steps.next().done) {
    yield;
    if (performance.now() - drawnAt >= FILL_REDRAW_MS && palette.entries === entries) {
      draw();
      drawnAt = performance.now();
    }
  }
  if (sameKey(key, indexKey())) Object.assign(index, { entries, key });
  if (palette.entries === entries && isPaletteShown()) draw();
}

function entriesForOpening() {
  const key = indexKey();
  if (sameKey(index.key, key)) return index.entries;
  const entries = [];
  const steps = fillWhileOpen(key, entries);
  const stopAt = performance.now() + OPENING_BUDGET_MS;
  let done = false;
  while (!done && performance.now() < stopAt) done = steps.next().done;
  if (!done) {
    filling = () => steps;
    fill();
  }
  return entries;
}

export function openPalette() {
  palette.returnFocus = globalThis.document.activeElement;
  palette.entries = entriesForOpening();
  palette.highlight = 0;
  showPalette();
  draw();
}

/** Hides the palette and clears its field; the input focus goes back where it was. */
export function closePalette() {
  if (!isPaletteShown()) return;
  redrawAfterTyping.cancel();
  hidePalette();
  palette.entries = [];
  palette.matches = [];
  const back = palette.returnFocus;
  palette.returnFocus = null;
  if (back?.isConnected && typeof back.focus === "function") back.focus();
}

/** Opens a listed note: its section, then its group when it has one, then the note. */
function openMatch(entry) {
  closePalette();
  // The entries are a snapshot: the note may have gone while the palette was open.
  if (!entry || !findSectionById(entry.sectionId)) return;
  openSection(entry.sectionId);
  if (entry.groupId) openGroup(entry.groupId);
  openItemEditor(entry.itemId);
}

function move(step) {
  palette.highlight = moveHighlight(palette.highlight, step, palette.matches.length);
  draw();
}

export function setupPalette() {
  onPersist({
    before: () => {
      writes += 1;
    },
  });
  bindPalette({
    typed: redrawAfterTyping,
    move,
    // Enter right after typing opens a match of what was typed, not of the list still shown.
    enter: () => {
      redrawAfterTyping.flush();
      openMatch(palette.matches[palette.highlight]);
    },
    close: closePalette,
    pick: (index) => openMatch(palette.matches[index]),
  });
}
