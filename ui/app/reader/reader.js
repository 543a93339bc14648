// Reading a section or a group as a book, from the "Oku" entries of their ⋯ menus. The reader
// shows the notes as they are when it opens and changes nothing.

import { getActiveGroup, getActiveSection } from "../state/notes.js";
import { byId } from "../widgets/dom.js";
import { readerBook } from "./reader-rules.js";
import { bindReaderView, hideBook, isReaderShown, showBook } from "./reader-view.js";

export const isReaderOpen = isReaderShown;

/** Opens the reader on the section's notes, or on those of one of its groups. */
export function openReader(section, group = null) {
  if (section) showBook(readerBook(section, group));
}

export function closeReader() {
  if (isReaderOpen()) hideBook();
}

// What takes Escape before the reader: the ⋯ and account menus and the quick search.
const LAYERS_ABOVE =
  ".more-menu:not([hidden]), .account-menu:not([hidden]), .palette-overlay:not([hidden])";

function onKey(event) {
  if (event.key !== "Escape" || event.defaultPrevented || !isReaderOpen()) return;
  if (globalThis.document.querySelector(LAYERS_ABOVE)) return;
  event.preventDefault();
  closeReader();
}

/** Wired once before sign-in: the "Oku" entries, the reader's own controls and Escape. */
export function setupReader() {
  byId("btn-read-section").addEventListener("click", () => openReader(getActiveSection()));
  byId("btn-read-group").addEventListener("click", () => {
    const group = getActiveGroup();
    if (group) openReader(getActiveSection(), group);
  });
  bindReaderView({
    close: closeReader,
    openLink: (address) => globalThis.api?.openExternal?.(address),
  });
  globalThis.document.addEventListener("keydown", onKey);
}
