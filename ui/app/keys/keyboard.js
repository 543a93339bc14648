// The workspace's keyboard layer: one key handler on the whole window, whatever element has the
// focus, running the shortcut table and the Escape order. Features reach it by registering their
// layers (`registerLayer`, `registerSelection`); it imports none of them.

import { flushEditorSave, isEditorOpen } from "../editor/editor.js";
import { persistSections } from "../state/notes.js";
import { setSetting, settings } from "../state/settings.js";
import { openHiddenSectionsModal } from "../views/hidden-sections-window.js";
import { closeItemEditor } from "../views/navigation.js";
import { hideContextMenu } from "../widgets/context-menu.js";
import { byId } from "../widgets/dom.js";
import { closeMenus, isAnyMenuOpen } from "../widgets/menus.js";
import { ESCAPE_ORDER, createEscapeOrder } from "./escape-order.js";
import { matchShortcut } from "./shortcut-rules.js";

// Windows that Escape hides as they are, unless their feature registers a close of its own.
const WINDOW_LAYERS = new Set(ESCAPE_ORDER.filter((name) => name.endsWith("-modal")));

const isShown = (id) => byId(id)?.hidden === false;

function windowLayer(id) {
  return {
    isOpen: () => isShown(id),
    close: () => {
      byId(id).hidden = true;
    },
  };
}

const escapeOrder = createEscapeOrder((name) =>
  WINDOW_LAYERS.has(name) ? windowLayer(name) : null,
);

/** Adds a layer to the Escape order under its name there (`ESCAPE_ORDER`): { isOpen, close }. */
export const registerLayer = (name, layer) => escapeOrder.register(name, layer);

const selection = { isActive: () => false, selectAll: () => {} };

/** Selection mode: Ctrl+A selects every visible note while it is on, Escape leaves it. */
export function registerSelection({ isActive, selectAll, exit }) {
  Object.assign(selection, { isActive, selectAll });
  registerLayer("selection", { isOpen: isActive, close: exit });
}

const keyboard = {
  /** Off until the start sequence has passed the sign-in gate. */
  enabled: false,
  openPalette: () => {},
  toggleSidebar: () => {},
};

/** A control counts as on screen when it takes up room in the layout. */
const displayed = (el) => Boolean(el) && el.getClientRects().length > 0;

function listOnScreen() {
  if (isShown("group-view")) return { button: "btn-new-group-item", search: "group-search" };
  if (isShown("section-view")) return { button: "btn-new-item", search: "search-items" };
  return null;
}

function pressNewNote() {
  const button = byId(listOnScreen()?.button);
  if (displayed(button)) button.click();
}

/** Focuses and selects the list's search field; false when none is displayed. */
function findInList() {
  const field = byId(listOnScreen()?.search);
  if (!displayed(field)) return false;
  field.focus();
  field.select();
  return true;
}

const ACTIONS = {
  closeMenus: () => closeMenus(),
  openPalette: () => keyboard.openPalette(),
  save: () => (isEditorOpen() ? flushEditorSave() : persistSections()),
  toggleSidebar: () => keyboard.toggleSidebar(),
  openHiddenSections: openHiddenSectionsModal,
  toggleFocusMode: () => setSetting("focusMode", !settings.focusMode),
  newNote: pressNewNote,
  selectAll: () => selection.selectAll(),
  findInList,
  escapeOrder: () => escapeOrder.closeTop(),
};

function onKey(event) {
  // A layer that handled the key itself (a dialog field, the palette, a confirmation) owns it.
  if (!keyboard.enabled || event.defaultPrevented || event.isComposing) return;
  if (isShown("auth-overlay")) return;
  const match = matchShortcut(event, {
    menuOpen: isAnyMenuOpen(),
    editorOpen: isEditorOpen(),
    selectionMode: selection.isActive(),
  });
  if (!match) return;
  const done = match.action ? ACTIONS[match.action]() : undefined;
  if (match.suppress === true || (match.suppress === "if-done" && done === true))
    event.preventDefault();
}

/**
 * Wired before the sign-in gate; the keys act once `enableShortcuts()` runs after it.
 * `openPalette()` and `toggleSidebar()` come from the features that own them.
 */
export function bindKeys({ openPalette, toggleSidebar }, win = globalThis.window) {
  Object.assign(keyboard, { openPalette, toggleSidebar });
  registerLayer("focus-mode", {
    isOpen: () => settings.focusMode && isEditorOpen(),
    close: () => setSetting("focusMode", false),
  });
  registerLayer("editor", { isOpen: isEditorOpen, close: closeItemEditor });
  registerLayer("context-menu", { isOpen: () => isShown("context-menu"), close: hideContextMenu });
  win.addEventListener("keydown", onKey);
}

export function enableShortcuts() {
  keyboard.enabled = true;
}
