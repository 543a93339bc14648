// What is done to a group of a grouped section: creating, renaming and deleting, and the group
// card's context menu.

import { newGroup } from "../rules/section-rules.js";
import { getActiveSection, notesState, persistSections } from "../state/notes.js";
import { backToSection, openGroup, refreshActiveView } from "../views/navigation.js";
import { showContextMenu } from "../widgets/context-menu.js";
import { openModal } from "../widgets/name-window.js";
import { deleteToTrash } from "./delete-to-trash.js";

/** The grouped section holding the group: the active one when it does, else any. */
function sectionOfGroup(groupId) {
  const active = getActiveSection();
  const holds = (s) =>
    s?.structure === "grouped" &&
    Array.isArray(s.groups) &&
    s.groups.some((g) => g?.id === groupId);
  if (holds(active)) return active;
  return notesState.sections.find(holds) ?? null;
}

const groupById = (groupId) =>
  sectionOfGroup(groupId)?.groups.find((g) => g.id === groupId) ?? null;

/** "Yeni grup" in a grouped section's view. */
export function createGroupFlow() {
  const sectionId = notesState.activeSectionId;
  if (getActiveSection()?.structure !== "grouped") return;
  openModal({
    title: "Yeni Grup",
    placeholder: "Grup adı",
    onSave: (name) => {
      const target = getActiveSection();
      if (target?.id !== sectionId || target.structure !== "grouped") return;
      target.groups.push(newGroup(name, target.groups));
      persistSections();
      refreshActiveView();
    },
  });
}

export function renameGroup(groupId) {
  const group = groupById(groupId);
  if (!group) return;
  openModal({
    title: "Grubu Yeniden Adlandır",
    initialValue: group.name,
    placeholder: "Grup adı",
    onSave: (name) => {
      const target = groupById(groupId);
      if (!target) return;
      target.name = name;
      persistSections();
      refreshActiveView();
    },
  });
}

export async function deleteGroup(groupId) {
  const group = groupById(groupId);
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
  deleteToTrash({
    type: "group",
    record: removed,
    context: { sectionId: home.id, sectionName: home.name, sectionIcon: home.icon, index },
    redraw: () => (notesState.activeGroupId === groupId ? backToSection() : refreshActiveView()),
    title: "Grup geri dönüşüme taşındı",
    name: removed.name,
  });
}

// Entries that features add to a group card's menu, shown before "Sil".
const groupMenuAdditions = [];

/** `entriesFor(groupId)` gives { label, action } entries for a group card's right-click menu. */
export function addGroupMenuEntries(entriesFor) {
  groupMenuAdditions.push(entriesFor);
}

/** The group card's right-click menu. */
export function showGroupContextMenu(groupId, x, y) {
  showContextMenu(x, y, [
    { label: "Aç", action: () => openGroup(groupId) },
    { label: "Yeniden Adlandır", action: () => renameGroup(groupId) },
    ...groupMenuAdditions.flatMap((entriesFor) => entriesFor(groupId)),
    { label: "Sil", action: () => deleteGroup(groupId) },
  ]);
}
