// The sidebar's section list and everything done to a section from it: opening, dragging into a
// new place, the context menu, renaming, editing, hiding, deleting and creating; the hidden-sections
// window; hiding and showing the sidebar; and the shell actions of the ⋯ menus.

import { bindContextMenuTrigger, showContextMenu } from "./context-menu.js";
import { closeOnBackdrop } from "./dialog-window.js";
import { byId, makeElement } from "./dom.js";
import { closeItemEditor, isEditorOpen } from "./editor.js";
import { drawer, groupActions, sectionActions, selection } from "./extension-points.js";
import { openModal } from "./name-window.js";
import { noteCount } from "./notes-rules.js";
import {
  convertToFlat,
  convertToGrouped,
  findSectionById,
  getActiveGroup,
  notesState,
  visibleSections,
} from "./notes.js";
import { openSectionModal } from "./section-dialog.js";
import { mayHide, newSection, reorderVisible, SECTION_NAME_MAX, sectionAccent } from "./section-rules.js";
import { deleteGroup } from "./section-view.js";
import { saveSettings, setSetting, settings } from "./settings.js";
import { escapeHtml } from "./text.js";
import { moveToTrash, offerUndo, saveTrash } from "./trash-handoff.js";
import { closeAll, openSection, refreshActiveView, updateEmptyState } from "./views.js";
import { writeNotes } from "./write-notes.js";

const DRAG_TYPE = "text/section-id";

function entryHtml(section) {
  const accent = sectionAccent(section.color);
  const active = section.id === notesState.activeSectionId;
  return (
    `<button class="nav-btn${active ? " active" : ""}" type="button" draggable="true"` +
    ` data-section-id="${escapeHtml(section.id)}" title="${escapeHtml(section.name)}"` +
    (accent ? ` style="--section-accent: ${accent}"` : "") +
    `><span class="nav-icon">${escapeHtml(section.icon || "📁")}</span>` +
    `<span class="nav-name">${escapeHtml(section.name)}</span></button>`
  );
}

export function renderSidebar() {
  const nav = byId("nav-sections");
  if (!nav) return;
  nav.innerHTML = visibleSections().map(entryHtml).join("");
  for (const entry of nav.querySelectorAll(".nav-btn")) {
    bindContextMenuTrigger(entry, (x, y) => showSectionContextMenu(entry.dataset.sectionId, x, y));
  }
}

export function reorderSections(draggedId, targetId) {
  if (!reorderVisible(notesState.sections, settings.hiddenSections, draggedId, targetId)) return;
  writeNotes();
  renderSidebar();
}

/** A structure change of the open section closes its editor first, writing any pending typing. */
function leaveEditorOf(sectionId) {
  if (sectionId === notesState.activeSectionId && isEditorOpen()) closeItemEditor();
}

export function showSectionContextMenu(sectionId, x, y) {
  const section = findSectionById(sectionId);
  if (!section) return;
  const entries = [
    { label: "Yeniden Adlandır", action: () => renameSection(sectionId) },
    { label: "Simge Değiştir", action: () => editSectionModal(sectionId) },
    { label: "Görünüm Tipi Değiştir", action: () => editSectionModal(sectionId) },
    section.structure === "flat"
      ? {
          label: "Alt Kategorili Yap",
          action: () => {
            leaveEditorOf(sectionId);
            convertToGrouped(sectionId).catch(() => {});
          },
        }
      : {
          label: "Düz Yap (grupları kaldır)",
          action: () => {
            leaveEditorOf(sectionId);
            convertToFlat(sectionId).catch(() => {});
          },
        },
  ];
  if (sectionActions.exportMarkdown) {
    entries.push({ label: "📄 Markdown Olarak Dışa Aktar", action: () => sectionActions.exportMarkdown(sectionId) });
  }
  if (sectionActions.share) entries.push({ label: "📤 Paylaş", action: () => sectionActions.share(sectionId) });
  entries.push({ label: "Gizle", action: () => hideSection(sectionId) }, { label: "Sil", action: () => deleteSection(sectionId) });
  showContextMenu(x, y, entries);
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
      writeNotes();
      renderSidebar();
      if (sectionId === notesState.activeSectionId) refreshActiveView();
    },
  });
}

export function editSectionModal(sectionId) {
  const section = findSectionById(sectionId);
  if (!section) return;
  openSectionModal({
    title: "Bölümü Düzenle",
    initialName: section.name,
    initialStructure: section.structure || "flat",
    initialType: section.type || "list",
    initialEmoji: section.icon || "📚",
    initialColor: section.color || "#ff6126",
    onSave: ({ name, structure, type, emoji, color }) => {
      const target = findSectionById(sectionId);
      if (!target) return;
      const restructure = (target.structure === "grouped") !== (structure === "grouped");
      if (restructure) leaveEditorOf(sectionId);
      Object.assign(target, { name, type, icon: emoji, color, updatedAt: Date.now() });
      if (restructure) (structure === "grouped" ? convertToGrouped : convertToFlat)(sectionId, false);
      writeNotes();
      renderSidebar();
      if (sectionId === notesState.activeSectionId) refreshActiveView();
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
  const active = sectionId === notesState.activeSectionId;
  // Typing still waiting for its save belongs to the copy that goes to the trash.
  if (active) closeAll();
  const [removed] = notesState.sections.splice(index, 1);
  const entry = moveToTrash("section", removed, { sectionId, sectionName: removed.name, sectionIcon: removed.icon });
  delete settings.hiddenSections[sectionId];
  selection.exitSilently();
  saveSettings();
  saveTrash();
  writeNotes();
  renderSidebar();
  updateEmptyState();
  offerUndo(entry, "Bölüm geri dönüşüme taşındı", removed.name);
}

export function createSectionFlow() {
  openSectionModal({
    onSave: (choice) => {
      const section = newSection(choice, notesState.sections);
      notesState.sections.push(section);
      writeNotes();
      renderSidebar();
      updateEmptyState();
      openSection(section.id);
    },
  });
}

function renderHiddenList() {
  const list = byId("hidden-modal-list");
  const hidden = Object.keys(settings.hiddenSections)
    .filter((id) => settings.hiddenSections[id] === true)
    .map(findSectionById)
    .filter(Boolean);
  list.replaceChildren();
  if (hidden.length === 0) {
    list.appendChild(makeElement("p", "empty-message", "Şu an gizli bölüm yok."));
    return;
  }
  for (const section of hidden) {
    const row = makeElement("div", "hidden-row");
    const name = makeElement("span", "", `${section.icon || "📁"}  ${section.name}`);
    const show = makeElement("button", "btn btn-secondary", "Göster");
    show.type = "button";
    show.addEventListener("click", () => {
      settings.hiddenSections[section.id] = false;
      saveSettings();
      renderSidebar();
      renderHiddenList();
      updateEmptyState();
    });
    row.append(name, show);
    list.appendChild(row);
  }
}

export function openHiddenSectionsModal() {
  const modal = byId("hidden-modal");
  if (!modal) return;
  renderHiddenList();
  modal.hidden = false;
}

function wireDragging(nav) {
  const entryOf = (event) => (event.target instanceof Element ? event.target.closest(".nav-btn") : null);
  const clearOver = () => {
    for (const e of nav.querySelectorAll(".drag-over")) e.classList.remove("drag-over");
  };
  nav.addEventListener("dragstart", (event) => {
    const entry = entryOf(event);
    if (!entry) return;
    event.dataTransfer.setData(DRAG_TYPE, entry.dataset.sectionId);
    event.dataTransfer.effectAllowed = "move";
    entry.classList.add("dragging");
  });
  nav.addEventListener("dragover", (event) => {
    const entry = entryOf(event);
    if (!entry || !event.dataTransfer.types.includes(DRAG_TYPE)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "move";
    if (!entry.classList.contains("drag-over")) {
      clearOver();
      entry.classList.add("drag-over");
    }
  });
  nav.addEventListener("dragleave", (event) => {
    const entry = entryOf(event);
    if (entry && !entry.contains(event.relatedTarget)) entry.classList.remove("drag-over");
  });
  nav.addEventListener("drop", (event) => {
    const entry = entryOf(event);
    clearOver();
    if (!entry) return;
    const dragged = event.dataTransfer.getData(DRAG_TYPE);
    if (!dragged) return;
    event.preventDefault();
    if (dragged !== entry.dataset.sectionId) reorderSections(dragged, entry.dataset.sectionId);
  });
  nav.addEventListener("dragend", () => {
    clearOver();
    for (const e of nav.querySelectorAll(".dragging")) e.classList.remove("dragging");
  });
}

/** Wired once when the workspace module starts. */
export function setupSidebar() {
  const nav = byId("nav-sections");
  nav.addEventListener("click", (event) => {
    const entry = event.target instanceof Element ? event.target.closest(".nav-btn") : null;
    if (!entry) return;
    openSection(entry.dataset.sectionId);
    drawer.close();
  });
  wireDragging(nav);
  byId("btn-new-section").addEventListener("click", () => {
    drawer.close();
    createSectionFlow();
  });
  byId("btn-first-section").addEventListener("click", createSectionFlow);
  byId("sidebar-reveal").addEventListener("click", () => {
    if (drawer.isNarrow()) drawer.toggle();
    else setSetting("sidebarHidden", false);
  });
  const hiddenModal = byId("hidden-modal");
  byId("hidden-modal-close").addEventListener("click", () => {
    hiddenModal.hidden = true;
  });
  closeOnBackdrop(hiddenModal, () => {
    hiddenModal.hidden = true;
  });
}

/** The ⋯ menus' buttons that act on the active section or group; each needs one to act on. */
export function setupShellActions() {
  const onSection = (run) => () => {
    if (findSectionById(notesState.activeSectionId)) run(notesState.activeSectionId);
  };
  const onGroup = (run) => () => {
    const group = getActiveGroup();
    if (group) run(group.id);
  };
  const actions = {
    "btn-collapse-sidebar": () => setSetting("sidebarHidden", true),
    "btn-hidden-sections": openHiddenSectionsModal,
    "btn-export-section-md": onSection((id) => sectionActions.exportMarkdown?.(id)),
    "btn-edit-section": onSection(editSectionModal),
    "btn-hide-section": onSection(hideSection),
    "btn-delete-section": onSection(deleteSection),
    "btn-export-group-md": onGroup((id) => groupActions.exportMarkdown?.(id)),
    "btn-share-group": onGroup((id) => groupActions.share?.(id)),
    "btn-delete-group": onGroup(deleteGroup),
  };
  for (const [id, action] of Object.entries(actions)) byId(id)?.addEventListener("click", action);
}
