// Switching the main content between the empty view, a section, a group and the editor, and the
// redraws after the notes changed. Every switch that hides the editor first writes a save still
// waiting for its timer, while the active identifiers still point at the note being edited, so
// the last typing lands in that note.

import { flushEditorSave, hideEditorView } from "../editor/editor.js";
import {
  findSectionById,
  getActiveGroup,
  getActiveSection,
  notesState,
  visibleSections,
} from "../state/notes.js";
import { byId, setShown } from "../widgets/dom.js";
import { renderEmptyState } from "./empty-view.js";
import { renderGroupView } from "./group-view.js";
import { clearSearch } from "./note-lists.js";
import { renderSectionView } from "./section-view.js";
import { renderSidebar } from "./sidebar.js";

const body = () => globalThis.document.body;
const switchListeners = [];

/**
 * `listener()` runs whenever another section or group is opened, a group is left for its section,
 * or every view closes.
 */
export function onViewSwitch(listener) {
  switchListeners.push(listener);
}

function switched() {
  for (const listener of switchListeners) listener();
}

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

/** Redraws the section view, or closes every view when the active section has gone. */
function showSectionList() {
  if (!renderSectionView()) closeAll();
}

/** Redraws the group view, or returns to the section when the group has gone. */
function showGroupList() {
  if (!renderGroupView()) backToSection();
}

export function openSection(sectionId) {
  flushEditorSave();
  notesState.activeSectionId = sectionId;
  notesState.activeGroupId = null;
  notesState.activeItemId = null;
  body().classList.remove("view-group");
  switched();
  clearSearch();
  setShown("sections-empty-view", false);
  setShown("group-view", false);
  hideEditorView();
  setShown("section-view", true);
  scrollMainToTop();
  renderSidebar();
  showSectionList();
}

export function openGroup(groupId) {
  const section = getActiveSection();
  if (!section?.groups?.some((g) => g?.id === groupId)) return;
  flushEditorSave();
  notesState.activeGroupId = groupId;
  notesState.activeItemId = null;
  body().classList.add("view-group");
  switched();
  clearSearch();
  setShown("section-view", false);
  hideEditorView();
  setShown("group-view", true);
  scrollMainToTop();
  showGroupList();
}

/** Back from a group (or the editor) to its section; the search text stays. */
export function backToSection() {
  flushEditorSave();
  const leftGroup = notesState.activeGroupId !== null;
  notesState.activeGroupId = null;
  notesState.activeItemId = null;
  body().classList.remove("view-group");
  if (leftGroup) switched();
  setShown("group-view", false);
  hideEditorView();
  setShown("section-view", true);
  showSectionList();
}

export function closeAll() {
  flushEditorSave();
  notesState.activeSectionId = null;
  notesState.activeGroupId = null;
  notesState.activeItemId = null;
  switched();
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

/** Leaves the open note for the list it belongs to (back button, Escape). */
export function closeItemEditor() {
  flushEditorSave();
  notesState.activeItemId = null;
  hideEditorView();
  if (getActiveSection()?.structure === "grouped" && getActiveGroup()) {
    setShown("group-view", true);
    showGroupList();
  } else {
    setShown("section-view", true);
    showSectionList();
  }
}

/** Redraws the open list (section or group view) after its notes changed. */
export function refreshActiveView() {
  if (!findSectionById(notesState.activeSectionId)) {
    openFirstSection();
    return;
  }
  // A group view whose group has gone (or whose section became flat) returns to the section.
  if (notesState.activeGroupId) showGroupList();
  else showSectionList();
}

/** Everything that shows the notes, after the list changed as a whole. */
export function redrawAll() {
  renderSidebar();
  updateEmptyState();
  if (notesState.activeSectionId) refreshActiveView();
}
