// Selection mode: picking several notes of the list on screen (a flat section's or a group's) and
// moving them to another list, exporting them as one Markdown file, or moving them to the trash
// with one undo. While the mode is on, a click on a note selects it instead of opening it.

import { filterNotes, formatCount } from "../content/note-text.js";
import {
  findSectionById,
  getActiveGroup,
  getActiveSection,
  notesState,
  persistSections,
} from "../state/notes.js";
import { pushTrash, restoreTrashEntries, saveTrash } from "../trash/trash.js";
import { makeTrashEntry, noteOrigin } from "../trash/trash-rules.js";
import { onViewSwitch, refreshActiveView } from "../views/navigation.js";
import { setNoteMarks } from "../views/note-list.js";
import { listState } from "../views/note-lists.js";
import { showToast } from "../widgets/toast.js";
import {
  bindMoveWindow,
  chosenTarget,
  hideMoveWindow,
  setMoveStatus,
  showMoveWindow,
} from "./move-window.js";
import {
  clickSelection,
  moveNotes,
  moveTargets,
  pickNotes,
  preselectedTarget,
  selectedNotesMarkdown,
} from "./selection-rules.js";
import { bindSelectionUi, markRows, renderSelectionUi } from "./selection-view.js";

const UNDO_MS = 8000;

export const selectionState = {
  selectionMode: false,
  selectedIds: new Set(),
  /** Position among the rows on screen of the last clicked row; −1 when none. */
  lastSelectedIndex: -1,
};

const isSelected = (id) => selectionState.selectedIds.has(id);
const rowMarks = { isSelected };

/** Targets offered by the move window while it is open. */
let shownTargets = [];
/** Converts a note's markup for the Markdown export; set at start. */
let toMarkdown = null;

export const isSelectionActive = () => selectionState.selectionMode;

/** The list on screen: a flat section's notes or the open group's; null for a grouped section. */
function screenList() {
  const section = getActiveSection();
  if (!section) return null;
  if (section.structure !== "grouped") return { section, group: null, items: section.items ?? [] };
  const group = getActiveGroup();
  return Array.isArray(group?.items) ? { section, group, items: group.items } : null;
}

const pickedOnScreen = (list) => (list ? pickNotes(list.items, selectionState.selectedIds) : []);

function refreshUi() {
  const count = selectionState.selectionMode ? pickedOnScreen(screenList()).length : 0;
  renderSelectionUi(selectionState.selectionMode, count);
}

function setMode(on) {
  selectionState.selectionMode = on;
  selectionState.selectedIds = new Set();
  selectionState.lastSelectedIndex = -1;
  setNoteMarks(on ? rowMarks : null);
  refreshUi();
}

/** Switches the mode (or sets it to `force`); the selection starts empty and the view is redrawn. */
export function toggleSelectionMode(force) {
  setMode(typeof force === "boolean" ? force : !selectionState.selectionMode);
  refreshActiveView();
}

export function exitSelectionMode() {
  toggleSelectionMode(false);
}

/** Leaves the mode without a redraw: another section or group is about to be drawn. */
export function exitSelectionSilently() {
  if (selectionState.selectionMode) setMode(false);
}

/** Selects every note row on screen (with a search, only the notes it shows). */
export function selectAllVisible() {
  const list = screenList();
  if (!selectionState.selectionMode || !list) return;
  for (const note of filterNotes(list.items, listState.query))
    selectionState.selectedIds.add(note.id);
  markRows(isSelected);
  refreshUi();
}

/** A click on the row at `index` of the rows on screen, with or without Shift. */
export function toggleItemSelection(id, index, shiftKey) {
  const list = screenList();
  if (!selectionState.selectionMode || !list) return;
  const rowIds = filterNotes(list.items, listState.query).map((note) => note.id);
  const at = rowIds[index] === id ? index : rowIds.indexOf(id);
  if (at < 0) return;
  const next = clickSelection(
    selectionState.selectedIds,
    rowIds,
    at,
    shiftKey,
    selectionState.lastSelectedIndex,
  );
  selectionState.selectedIds = next.selected;
  selectionState.lastSelectedIndex = next.lastIndex;
  markRows(isSelected);
  refreshUi();
}

/** A note deleted through its own button leaves the selection. */
export function dropFromSelection(id) {
  if (!selectionState.selectionMode || !selectionState.selectedIds.delete(id)) return;
  markRows(isSelected);
  refreshUi();
}

/** "Sil": the picked notes go to the trash at once; one "Geri Al" brings them all back. */
export function bulkDelete() {
  const list = screenList();
  const picked = pickedOnScreen(list);
  if (picked.length === 0) return;
  const { section, group, items } = list;
  const entries = [];
  // Highest position first: every recorded position stays the one the note had on screen.
  for (const { note, index } of [...picked].reverse()) {
    entries.push(pushTrash(makeTrashEntry("item", note, noteOrigin(section, group, index))));
    items.splice(index, 1);
  }
  saveTrash();
  persistSections();
  toggleSelectionMode(false);
  const lowestFirst = entries.map((e) => e.id).reverse();
  showToast({
    title: `${formatCount(entries.length)} not geri dönüşüme taşındı`,
    detail: "30 gün içinde geri yükleyebilirsin.",
    kind: "warning",
    actionLabel: "Geri Al",
    onAction: () => undoBulkDelete(lowestFirst),
    timeout: UNDO_MS,
  });
}

async function undoBulkDelete(entryIds) {
  const restored = await restoreTrashEntries(entryIds);
  if (restored === 0) return;
  showToast({
    title: `${formatCount(restored)} not geri yüklendi`,
    detail: "Notlar eski yerinde.",
    kind: "success",
  });
}

/** "Taşı": the move window with every list the notes may go to. */
export function openMoveModal() {
  const list = screenList();
  const picked = pickedOnScreen(list);
  if (picked.length === 0) return;
  shownTargets = moveTargets(notesState.sections);
  if (shownTargets.length === 0) {
    showToast({ title: "Taşınacak başka bölüm yok.", kind: "info" });
    return;
  }
  showMoveWindow({
    summary: `${formatCount(picked.length)} not taşınacak.`,
    labels: shownTargets.map((t) => t.label),
    selected: preselectedTarget(shownTargets, list.section.id, list.group?.id),
  });
}

export function closeMoveModal() {
  hideMoveWindow();
}

/** The list a target stands for now, or the status text saying why it has gone. */
function destinationOf(target) {
  const section = findSectionById(target.sectionId);
  if (!target.groupId) {
    // A section that became grouped meanwhile shows no notes of its own: nothing may go there.
    if (!section || section.structure === "grouped") return { error: "Hedef bölüm bulunamadı." };
    if (!Array.isArray(section.items)) section.items = [];
    return { items: section.items };
  }
  if (!section) return { error: "Hedef bölüm bulunamadı." };
  const group = Array.isArray(section.groups)
    ? section.groups.find((g) => g?.id === target.groupId)
    : null;
  if (!group) return { error: "Hedef grup bulunamadı." };
  if (!Array.isArray(group.items)) group.items = [];
  return { items: group.items };
}

/** "Taşı" in the move window. */
export function doMove() {
  const target = shownTargets[chosenTarget()];
  const list = screenList();
  const picked = pickedOnScreen(list);
  if (!target || picked.length === 0) return;
  const destination = destinationOf(target);
  if (destination.error) {
    setMoveStatus(destination.error);
    return;
  }
  const moved = moveNotes(list.items, picked, destination.items);
  closeMoveModal();
  toggleSelectionMode(false);
  persistSections();
  if (moved > 0) {
    showToast({
      title: `${formatCount(moved)} not taşındı`,
      detail: "Yeni konum kaydedildi.",
      kind: "success",
    });
  }
}

/** "Dışa aktar": the picked notes as one Markdown file; selection mode stays on. */
export async function bulkExport() {
  const picked = pickedOnScreen(screenList());
  if (picked.length === 0) return;
  const text = selectedNotesMarkdown(
    picked.map((p) => p.note),
    toMarkdown,
  );
  let result;
  try {
    result = await globalThis.api.exportTxt("secilen-notlar", text, "md");
  } catch (error) {
    result = { ok: false, error: error?.message ?? String(error) };
  }
  if (result?.error) globalThis.alert(`Dışa aktarılamadı: ${result.error}`);
}

/**
 * Wired once after sign-in. `markdown(html)` converts a note's markup for the export.
 */
export function setupSelection({ markdown }) {
  toMarkdown = markdown;
  bindSelectionUi({
    selectAll: selectAllVisible,
    move: openMoveModal,
    exportNotes: bulkExport,
    remove: bulkDelete,
    cancel: exitSelectionMode,
    toggle: () => toggleSelectionMode(),
  });
  bindMoveWindow({ confirm: doMove, cancel: closeMoveModal });
  onViewSwitch(exitSelectionSilently);
  refreshUi();
}
