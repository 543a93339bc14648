// What is done to a section: creating, renaming, editing, converting, reordering, hiding, showing
// again and deleting, and the context menu that offers these.

import { isEditorOpen } from "../editor/editor.js";
import { noteCount } from "../rules/notes-rules.js";
import {
  DEFAULT_SECTION,
  mayHide,
  newSection,
  reorderVisible,
  SECTION_NAME_MAX,
} from "../rules/section-rules.js";
import {
  convertToFlat,
  convertToGrouped,
  findSectionById,
  notesState,
  persistSections,
  visibleSections,
} from "../state/notes.js";
import { saveSettings, settings } from "../state/settings.js";
import { renderHiddenSections } from "../views/hidden-sections-window.js";
import {
  closeAll,
  closeItemEditor,
  openSection,
  refreshActiveView,
  updateEmptyState,
} from "../views/navigation.js";
import { renderSidebar } from "../views/sidebar.js";
import { showContextMenu } from "../widgets/context-menu.js";
import { openModal } from "../widgets/name-window.js";
import { openSectionModal } from "../widgets/section-window.js";
import { deleteToTrash } from "./delete-to-trash.js";

/** The sidebar and, when the section is the open one, its view show the change. */
function redrawSection(sectionId) {
  renderSidebar();
  if (sectionId === notesState.activeSectionId) refreshActiveView();
}

/** A structure change of the open section closes its editor first, writing any pending typing. */
function leaveEditorOf(sectionId) {
  if (sectionId === notesState.activeSectionId && isEditorOpen()) closeItemEditor();
}

export function convertSection(sectionId, structure) {
  leaveEditorOf(sectionId);
  (structure === "grouped" ? convertToGrouped : convertToFlat)(sectionId).catch(() => {});
}

export function reorderSections(draggedId, targetId) {
  if (!reorderVisible(notesState.sections, settings.hiddenSections, draggedId, targetId)) return;
  persistSections();
  renderSidebar();
}

export function renameSection(sectionId) {
  const section = findSectionById(sectionId);
  if (!section) return;
  openModal({
    title: "Bölümü Yeniden Adlandır",
    initialValue: section.name,
    placeholder: "Bölüm adı",
    onSave: (name) => {
      const target = findSectionById(sectionId);
      if (!target) return;
      target.name = name.slice(0, SECTION_NAME_MAX);
      persistSections();
      redrawSection(sectionId);
    },
  });
}

export function editSectionModal(sectionId) {
  const section = findSectionById(sectionId);
  if (!section) return;
  openSectionModal({
    title: "Bölümü Düzenle",
    initialName: section.name,
    initialStructure: section.structure || DEFAULT_SECTION.structure,
    initialType: section.type || DEFAULT_SECTION.type,
    initialEmoji: section.icon || DEFAULT_SECTION.emoji,
    initialColor: section.color || DEFAULT_SECTION.color,
    onSave: ({ name, structure, type, emoji, color }) => {
      const target = findSectionById(sectionId);
      if (!target) return;
      const restructure = (target.structure === "grouped") !== (structure === "grouped");
      if (restructure) leaveEditorOf(sectionId);
      Object.assign(target, { name, type, icon: emoji, color, updatedAt: Date.now() });
      if (restructure)
        (structure === "grouped" ? convertToGrouped : convertToFlat)(sectionId, false);
      persistSections();
      redrawSection(sectionId);
    },
  });
}

export function hideSection(sectionId) {
  if (!findSectionById(sectionId)) return;
  const visible = visibleSections();
  if (!mayHide(visible, sectionId)) {
    globalThis.alert("En az bir bölüm görünür kalmalı.");
    return;
  }
  settings.hiddenSections[sectionId] = true;
  saveSettings();
  if (sectionId === notesState.activeSectionId) {
    const next = visible.find((s) => s.id !== sectionId);
    if (next) openSection(next.id);
    else closeAll();
  }
  renderSidebar();
}

/** "Göster" in the hidden-sections window. */
export function showHiddenSection(sectionId) {
  settings.hiddenSections[sectionId] = false;
  saveSettings();
  renderSidebar();
  renderHiddenSections();
  updateEmptyState();
}

export async function deleteSection(sectionId) {
  const section = findSectionById(sectionId);
  if (!section) return;
  const ok = await globalThis.api.confirm({
    tone: "danger",
    title: "Bölümü Geri Dönüşüme Taşı",
    message: `"${section.name}" bölümü silinsin mi?`,
    detail: `${noteCount(section)} not ile birlikte geri dönüşüm kutusuna taşınacak. 30 gün içinde geri yükleyebilirsin.`,
    confirmLabel: "Geri Dönüşüme Taşı",
  });
  if (!ok) return;
  const index = notesState.sections.findIndex((s) => s.id === sectionId);
  if (index < 0) return;
  // Typing still waiting for its save belongs to the copy that goes to the trash.
  if (sectionId === notesState.activeSectionId) closeAll();
  const [removed] = notesState.sections.splice(index, 1);
  delete settings.hiddenSections[sectionId];
  saveSettings();
  deleteToTrash({
    type: "section",
    record: removed,
    context: { sectionId, sectionName: removed.name, sectionIcon: removed.icon },
    redraw: () => {
      renderSidebar();
      updateEmptyState();
    },
    title: "Bölüm geri dönüşüme taşındı",
    name: removed.name,
  });
}

export function createSectionFlow() {
  openSectionModal({
    onSave: (choice) => {
      const section = newSection(choice, notesState.sections);
      notesState.sections.push(section);
      persistSections();
      renderSidebar();
      updateEmptyState();
      openSection(section.id);
    },
  });
}

// Entries that features add to the sidebar entry's menu, shown before "Gizle".
const sectionMenuAdditions = [];

/** `entriesFor(sectionId)` gives { label, action } entries for a section's right-click menu. */
export function addSectionMenuEntries(entriesFor) {
  sectionMenuAdditions.push(entriesFor);
}

/** The sidebar entry's right-click menu. */
export function showSectionContextMenu(sectionId, x, y) {
  const section = findSectionById(sectionId);
  if (!section) return;
  const grouped = section.structure === "grouped";
  showContextMenu(x, y, [
    { label: "Yeniden Adlandır", action: () => renameSection(sectionId) },
    { label: "Simge Değiştir", action: () => editSectionModal(sectionId) },
    { label: "Görünüm Tipi Değiştir", action: () => editSectionModal(sectionId) },
    grouped
      ? { label: "Düz Yap (grupları kaldır)", action: () => convertSection(sectionId, "flat") }
      : { label: "Alt Kategorili Yap", action: () => convertSection(sectionId, "grouped") },
    ...sectionMenuAdditions.flatMap((entriesFor) => entriesFor(sectionId)),
    { label: "Gizle", action: () => hideSection(sectionId) },
    { label: "Sil", action: () => deleteSection(sectionId) },
  ]);
}
