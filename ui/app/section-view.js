// The section view (a flat section's notes, or a grouped section's group cards) and the group view
// (one group's notes): drawing, searching, creating groups and notes, renaming and deleting groups,
// deleting notes with undo.

import { bindContextMenuTrigger, showContextMenu } from "./context-menu.js";
import { byId, setShown } from "./dom.js";
import { hideEditorView, openItemEditor, writePendingEdit } from "./editor.js";
import { groupActions, selection } from "./extension-points.js";
import { openModal } from "./name-window.js";
import { groupCardsHtml, notesMarkup, sectionSubtitle } from "./note-list.js";
import { getActiveGroup, getActiveSection, notesState, onActiveSectionChanged } from "./notes.js";
import { newGroup, newItem } from "./section-rules.js";
import { renameSection } from "./sidebar.js";
import { moveToTrash, offerUndo, saveTrash } from "./trash-handoff.js";
import { backToSection, closeAll, openGroup } from "./views.js";
import { writeNotes } from "./write-notes.js";

// A long list is drawn a part at a time: enough entries to fill the window at once, the rest in
// parts of one frame each, so that opening or searching a large section never blocks input.
const FIRST_ENTRIES = 48;
const ENTRIES_PER_FRAME = 150;

/** The one search text shared by the section and the group view. */
const listState = { query: "" };
/** The latest drawing of each list container; an older one still appending stops. */
const drawings = new WeakMap();

function drawNotes(container, markup) {
  const drawing = {};
  drawings.set(container, drawing);
  if (markup.message) {
    container.innerHTML = markup.message;
    return;
  }
  container.innerHTML = `<div class="${markup.listClass}">${markup.markupOf(0, FIRST_ENTRIES)}</div>`;
  const list = container.firstElementChild;
  let next = FIRST_ENTRIES;
  const appendPart = () => {
    if (drawings.get(container) !== drawing || next >= markup.count) return;
    list.insertAdjacentHTML("beforeend", markup.markupOf(next, next + ENTRIES_PER_FRAME));
    next += ENTRIES_PER_FRAME;
    requestAnimationFrame(appendPart);
  };
  requestAnimationFrame(appendPart);
}

export function clearSearch() {
  listState.query = "";
  for (const id of ["search-items", "group-search"]) {
    const field = byId(id);
    if (field) field.value = "";
  }
}

function setNewButton(id, label, tooltip) {
  const button = byId(id);
  if (!button) return;
  const text = button.querySelector("span");
  if (text) text.textContent = label;
  button.title = tooltip;
}

function groupContextMenu(groupId, x, y) {
  const entries = [
    { label: "Aç", action: () => openGroup(groupId) },
    { label: "Yeniden Adlandır", action: () => renameGroup(groupId) },
  ];
  if (groupActions.share) entries.push({ label: "📤 Paylaş", action: () => groupActions.share(groupId) });
  entries.push({ label: "Sil", action: () => deleteGroup(groupId) });
  showContextMenu(x, y, entries);
}

export function renderSectionView() {
  const section = getActiveSection();
  if (!section) {
    closeAll();
    return;
  }
  const grouped = section.structure === "grouped";
  byId("section-title").textContent = section.name;
  byId("section-icon-display").textContent = section.icon || "📁";
  byId("section-sub").textContent = sectionSubtitle(section);
  setNewButton("btn-new-item", grouped ? "Yeni grup" : "Yeni öğe", grouped ? "Yeni grup oluştur" : "Yeni öğe (Ctrl+N)");
  setShown("section-search-wrap", !grouped);
  setShown("btn-import-section", !grouped);
  setShown("btn-select-items", !grouped);
  const container = byId("items-container");
  if (grouped) {
    drawings.delete(container);
    container.innerHTML = groupCardsHtml(section.groups ?? []);
    for (const card of container.querySelectorAll(".group-card")) {
      bindContextMenuTrigger(card, (x, y) => groupContextMenu(card.dataset.id, x, y));
    }
    return;
  }
  byId("search-items").placeholder = `${section.name} içinde ara`;
  drawNotes(container, notesMarkup(section.items ?? [], section.type, listState.query, "Burada henüz öğe yok. Yukarıdaki"));
}

export function renderGroupView() {
  const section = getActiveSection();
  const group = getActiveGroup();
  if (!section || !group) {
    backToSection();
    return;
  }
  byId("group-title").textContent = group.name;
  byId("group-parent").textContent = `${section.icon || "📁"} ${section.name}`;
  byId("group-search").placeholder = `${group.name} içinde ara`;
  drawNotes(
    byId("group-items-container"),
    notesMarkup(group.items ?? [], section.type, listState.query, "Bu grupta henüz öğe yok. Yukarıdaki"),
  );
}

/** The section (and the group, in a grouped section) whose notes the open view lists. */
function activeNoteList() {
  const section = getActiveSection();
  if (!section) return null;
  if (section.structure !== "grouped") return { section, group: null, items: section.items ?? [] };
  const group = getActiveGroup();
  return group ? { section, group, items: group.items } : null;
}

function redrawList(group) {
  if (group) renderGroupView();
  else renderSectionView();
}

function askNoteTitle(onTitle) {
  openModal({ title: "Yeni Öğe", placeholder: "Başlık", onSave: onTitle });
}

function newEntryInSection() {
  const sectionId = notesState.activeSectionId;
  const section = getActiveSection();
  if (!section) return;
  if (section.structure === "grouped") {
    openModal({
      title: "Yeni Grup",
      placeholder: "Grup adı",
      onSave: (name) => {
        const target = getActiveSection();
        if (target?.id !== sectionId || target.structure !== "grouped") return;
        target.groups.push(newGroup(name, target.groups));
        writeNotes();
        renderSectionView();
      },
    });
    return;
  }
  askNoteTitle((title) => {
    const target = getActiveSection();
    if (target?.id !== sectionId || target.structure === "grouped") return;
    const item = newItem(title);
    target.items.push(item);
    writeNotes();
    renderSectionView();
    openItemEditor(item.id);
  });
}

function newEntryInGroup() {
  const groupId = notesState.activeGroupId;
  if (!getActiveGroup()) return;
  askNoteTitle((title) => {
    const group = getActiveGroup();
    if (group?.id !== groupId) return;
    const item = newItem(title);
    group.items.push(item);
    writeNotes();
    renderGroupView();
    openItemEditor(item.id);
  });
}

function sectionOfGroup(groupId) {
  const active = getActiveSection();
  const holds = (s) => s?.structure === "grouped" && Array.isArray(s.groups) && s.groups.some((g) => g?.id === groupId);
  if (holds(active)) return active;
  return notesState.sections.find(holds) ?? null;
}

export function renameGroup(groupId) {
  const group = sectionOfGroup(groupId)?.groups.find((g) => g.id === groupId);
  if (!group) return;
  openModal({
    title: "Grubu Yeniden Adlandır",
    initialValue: group.name,
    placeholder: "Grup adı",
    onSave: (name) => {
      const target = sectionOfGroup(groupId)?.groups.find((g) => g.id === groupId);
      if (!target) return;
      target.name = name;
      writeNotes();
      renderSectionView();
      if (notesState.activeGroupId === groupId) renderGroupView();
    },
  });
}

export async function deleteGroup(groupId) {
  const section = sectionOfGroup(groupId);
  const group = section?.groups.find((g) => g.id === groupId);
  if (!group) return;
  const ok = await globalThis.api.confirm({
    tone: "danger",
    title: "Grubu Geri Dönüşüme Taşı",
    message: `"${group.name}" grubu silinsin mi?`,
    detail: `${group.items?.length ?? 0} not ile birlikte geri dönüşüm kutusuna taşınacak.`,
    confirmLabel: "Geri Dönüşüme Taşı",
  });
  if (!ok) return;
  // Looked up again: the list may have changed while the question was open.
  const home = sectionOfGroup(groupId);
  const index = home?.groups.findIndex((g) => g.id === groupId) ?? -1;
  if (index < 0) return;
  const [removed] = home.groups.splice(index, 1);
  const entry = moveToTrash("group", removed, {
    sectionId: home.id,
    sectionName: home.name,
    sectionIcon: home.icon,
    index,
  });
  saveTrash();
  writeNotes();
  if (notesState.activeGroupId === groupId) backToSection();
  else renderSectionView();
  offerUndo(entry, "Grup geri dönüşüme taşındı", removed.name);
}

/** Deletes a note of the open list at once, without a question; "Geri Al" brings it back. */
export function deleteItem(itemId) {
  const list = activeNoteList();
  const index = list?.items.findIndex((it) => it?.id === itemId) ?? -1;
  if (index < 0) return;
  const { section, group, items } = list;
  const open = notesState.activeItemId === itemId;
  if (open) writePendingEdit();
  const [item] = items.splice(index, 1);
  if (open) {
    notesState.activeItemId = null;
    hideEditorView();
  }
  const entry = moveToTrash("item", item, {
    sectionId: section.id,
    sectionName: section.name,
    sectionIcon: section.icon,
    groupId: group?.id ?? null,
    groupName: group?.name ?? "",
    index,
  });
  saveTrash();
  writeNotes();
  redrawList(group);
  selection.forget(itemId);
  offerUndo(entry, "Not geri dönüşüme taşındı", item.title || "Başlıksız not");
}

/** Clicks and Enter on rows, cards and their delete buttons, handled once per container. */
function wireList(container) {
  const act = (event) => {
    const target = event.target instanceof Element ? event.target : null;
    const entry = target?.closest(".note-row, .note-card, .group-card");
    if (!entry || !container.contains(entry)) return;
    const id = entry.dataset.id;
    const isGroup = entry.classList.contains("group-card");
    if (target.closest(".note-delete")) {
      if (isGroup) deleteGroup(id);
      else deleteItem(id);
    } else if (isGroup) {
      openGroup(id);
    } else if (selection.isActive()) {
      selection.toggle(id, Number(entry.dataset.index), event.shiftKey);
    } else {
      openItemEditor(id);
    }
  };
  container.addEventListener("click", act);
  container.addEventListener("keydown", (event) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    if (!(event.target instanceof Element) || !event.target.matches(".note-row, .note-card, .group-card")) return;
    event.preventDefault();
    act(event);
  });
}

/** Wired once when the workspace module starts. */
export function setupSectionViews() {
  wireList(byId("items-container"));
  wireList(byId("group-items-container"));
  byId("search-items").addEventListener("input", (event) => {
    listState.query = event.target.value;
    if (getActiveSection()?.structure !== "grouped") renderSectionView();
  });
  byId("group-search").addEventListener("input", (event) => {
    listState.query = event.target.value;
    renderGroupView();
  });
  byId("btn-new-item").addEventListener("click", newEntryInSection);
  byId("btn-new-group-item").addEventListener("click", newEntryInGroup);
  byId("btn-back-to-section").addEventListener("click", backToSection);
  byId("section-title").addEventListener("click", () => {
    if (notesState.activeSectionId) renameSection(notesState.activeSectionId);
  });
  byId("group-title").addEventListener("click", () => {
    if (notesState.activeGroupId) renameGroup(notesState.activeGroupId);
  });
  // A conversion of the open section redraws whichever of its views is shown.
  onActiveSectionChanged(() => (notesState.activeGroupId ? renderGroupView() : renderSectionView()));
}
