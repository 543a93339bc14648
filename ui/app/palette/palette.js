// The quick search palette: finds any note of the visible sections by its title, its text or its
// section's name and opens it in the editor. Its entries are a snapshot taken at each opening.

import { openItemEditor } from "../editor/editor.js";
import { debounce } from "../rules/debounce.js";
import { findSectionById, visibleSections } from "../state/notes.js";
import { openGroup, openSection } from "../views/navigation.js";
import {
  buildEntries,
  clampHighlight,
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

export function openPalette() {
  palette.returnFocus = globalThis.document.activeElement;
  palette.entries = buildEntries(visibleSections());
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
