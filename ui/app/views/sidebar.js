// The sidebar's section list: drawing it from the notes list, and the gestures on it (open, drag
// into a new place, context menu) handed to the actions bound at start.

import { escapeHtml } from "../rules/text.js";
import { FALLBACK_ICON } from "../rules/notes-rules.js";
import { sectionAccent } from "../rules/section-rules.js";
import { notesState, visibleSections } from "../state/notes.js";
import { bindContextMenuTrigger } from "../widgets/context-menu.js";
import { byId } from "../widgets/dom.js";

const DRAG_TYPE = "text/section-id";

/** The actions of the sidebar's gestures, set once by `bindSidebar`. */
const actions = {
  open: () => {},
  reorder: () => {},
  showMenu: () => {},
};

function entryHtml(section) {
  const accent = sectionAccent(section.color);
  const active = section.id === notesState.activeSectionId;
  return (
    `<button class="nav-btn${active ? " active" : ""}" type="button" draggable="true"` +
    ` data-section-id="${escapeHtml(section.id)}" title="${escapeHtml(section.name)}"` +
    (accent ? ` style="--section-accent: ${accent}"` : "") +
    `><span class="nav-icon">${escapeHtml(section.icon || FALLBACK_ICON)}</span>` +
    `<span class="nav-name">${escapeHtml(section.name)}</span></button>`
  );
}

export function renderSidebar() {
  const nav = byId("nav-sections");
  if (!nav) return;
  nav.innerHTML = visibleSections().map(entryHtml).join("");
  for (const entry of nav.querySelectorAll(".nav-btn")) {
    bindContextMenuTrigger(entry, (x, y) => actions.showMenu(entry.dataset.sectionId, x, y));
  }
}

function wireDragging(nav) {
  const entryOf = (event) =>
    event.target instanceof Element ? event.target.closest(".nav-btn") : null;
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
    if (dragged !== entry.dataset.sectionId) actions.reorder(dragged, entry.dataset.sectionId);
  });
  nav.addEventListener("dragend", () => {
    clearOver();
    for (const e of nav.querySelectorAll(".dragging")) e.classList.remove("dragging");
  });
}

/**
 * Wired once at start: `open(sectionId)`, `reorder(draggedId, targetId)`,
 * `showMenu(sectionId, x, y)`, `newSection()` for "Yeni bölüm" and `reveal()` for the button that
 * shows a hidden sidebar.
 */
export function bindSidebar({ open, reorder, showMenu, newSection, reveal }) {
  Object.assign(actions, { open, reorder, showMenu });
  const nav = byId("nav-sections");
  nav.addEventListener("click", (event) => {
    const entry = event.target instanceof Element ? event.target.closest(".nav-btn") : null;
    if (entry) actions.open(entry.dataset.sectionId);
  });
  wireDragging(nav);
  byId("btn-new-section").addEventListener("click", newSection);
  byId("sidebar-reveal").addEventListener("click", reveal);
}
