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

/** Wired once before sign-in: the "Oku" entries and the reader's own controls. */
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
}
