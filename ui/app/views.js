// Switching the main content between the empty view, a section, a group and the editor. Every
// switch that hides the editor first writes a save still waiting for its timer, while the active
// identifiers still point at the note being edited, so the last typing lands in that note.

import { byId, setShown } from "./dom.js";
import { hideEditorView, writePendingEdit } from "./editor.js";
import { renderEmptyState } from "./empty-view.js";
import { selection } from "./extension-points.js";
import { findSectionById, getActiveSection, notesState, visibleSections } from "./notes.js";
import { clearSearch, renderGroupView, renderSectionView } from "./section-view.js";
import { renderSidebar } from "./sidebar.js";

const body = () => globalThis.document.body;

function scrollMainToTop() {
  const main = byId("main-content");
  if (main) main.scrollTop = 0;
}

/** The empty view when the account has no sections at all; the other views go with it. */
export function updateEmptyState() {
  renderEmptyState();
  if (notesState.sections.length > 0) return;
  for (const id of ["section-view", "group-view"]) setShown(id, false);
  hideEditorView();
}

export function openSection(sectionId) {
  writePendingEdit();
  notesState.activeSectionId = sectionId;
  notesState.activeGroupId = null;
  notesState.activeItemId = null;
  body().classList.remove("view-group");
  selection.exitSilently();
  clearSearch();
  setShown("sections-empty-view", false);
  setShown("group-view", false);
  hideEditorView();
  setShown("section-view", true);
  scrollMainToTop();
  renderSidebar();
  renderSectionView();
}

export function openGroup(groupId) {
  const section = getActiveSection();
  if (!section?.groups?.some((g) => g?.id === groupId)) return;
  writePendingEdit();
  notesState.activeGroupId = groupId;
  notesState.activeItemId = null;
  body().classList.add("view-group");
  selection.exitSilently();
  clearSearch();
  setShown("section-view", false);
  hideEditorView();
  setShown("group-view", true);
  scrollMainToTop();
  renderGroupView();
}

/** Back from a group (or the editor) to its section; the search text stays. */
export function backToSection() {
  writePendingEdit();
  notesState.activeGroupId = null;
  notesState.activeItemId = null;
  body().classList.remove("view-group");
  setShown("group-view", false);
  hideEditorView();
  setShown("section-view", true);
  renderSectionView();
}

export function closeAll() {
  writePendingEdit();
  notesState.activeSectionId = null;
  notesState.activeGroupId = null;
  notesState.activeItemId = null;
  setShown("section-view", false);
  setShown("group-view", false);
  hideEditorView();
  body().classList.remove("view-group");
  renderSidebar();
  updateEmptyState();
}

/** Opens the first visible section, or closes every view when none is visible. */
export function openFirstSection() {
  const first = visibleSections()[0];
  if (first) openSection(first.id);
  else closeAll();
}

/**
 * The redraw other pieces call after changing the data behind the view (trash, bulk moves,
 * polling, restore).
 */
export function refreshActiveView() {
  if (!findSectionById(notesState.activeSectionId)) {
    openFirstSection();
    return;
  }
  // A group view whose group has gone (or whose section became flat) returns to the section.
  if (notesState.activeGroupId) renderGroupView();
  else renderSectionView();
}

/** Everything that shows the notes, after the list changed as a whole. */
export function redrawAll() {
  renderSidebar();
  updateEmptyState();
  if (notesState.activeSectionId) refreshActiveView();
}
