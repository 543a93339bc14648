// The workspace's global keys: which action a key press asks for, and whether the key's own
// default action is suppressed. Ctrl, or Cmd on Apple keyboards, is the modifier; letters match in
// either case; the first row that applies wins. Nothing here touches the page.

/**
 * The key a press stands for: a letter in lower case, "\" for the key that gives "\" or (with
 * Shift, or on some layouts) "|", else the key's own name. Where the layout gives no Latin letter
 * (a Cyrillic one, say) the letter printed at that place on a US keyboard counts.
 */
export function keyName({ key = "", code = "" }) {
  if (key === "|" || key === "\\") return "\\";
  if (key.length === 1 && /[a-z]/i.test(key)) return key.toLowerCase();
  const letter = /^Key([A-Z])$/.exec(code);
  if (key.length === 1 && letter) return letter[1].toLowerCase();
  return key;
}

const always = () => true;

/**
 * The table, in order. `shift`: true (held), false (not held) or null (either); `when(state)`: the
 * row's condition; `action(state)`: the action's name, or null for a row that applies but has
 * nothing to run; `suppress`: true, false, or "if-done" when the default is suppressed only if the
 * action took place.
 */
export const SHORTCUTS = Object.freeze([
  {
    key: "Escape",
    ctrl: false,
    shift: null,
    when: (s) => s.menuOpen,
    action: () => "closeMenus",
    suppress: true,
  },
  { key: "k", ctrl: true, shift: false, when: always, action: () => "openPalette", suppress: true },
  { key: "s", ctrl: true, shift: false, when: always, action: () => "save", suppress: true },
  {
    key: "\\",
    ctrl: true,
    shift: null,
    when: always,
    action: () => "toggleSidebar",
    suppress: true,
  },
  {
    key: "h",
    ctrl: true,
    shift: true,
    when: always,
    action: () => "openHiddenSections",
    suppress: true,
  },
  {
    key: "f",
    ctrl: true,
    shift: true,
    when: always,
    action: () => "toggleFocusMode",
    suppress: true,
  },
  // With the editor open Ctrl+N does nothing, and never opens a new browser window either.
  {
    key: "n",
    ctrl: true,
    shift: false,
    when: always,
    action: (s) => (s.editorOpen ? null : "newNote"),
    suppress: true,
  },
  {
    key: "a",
    ctrl: true,
    shift: false,
    when: (s) => s.selectionMode,
    action: () => "selectAll",
    suppress: true,
  },
  // With the editor open the platform's own find stays available.
  {
    key: "f",
    ctrl: true,
    shift: false,
    when: (s) => !s.editorOpen,
    action: () => "findInList",
    suppress: "if-done",
  },
  {
    key: "Escape",
    ctrl: false,
    shift: null,
    when: always,
    action: () => "escapeOrder",
    suppress: false,
  },
]);

/**
 * What a key press asks for under `state` ({ menuOpen, editorOpen, selectionMode }):
 * `{ action, suppress }` from the first row that applies, or null when none does. A press with
 * Alt stays out of the table: AltGr comes as Ctrl+Alt on Windows, and typing "|" through it must
 * not toggle the sidebar.
 */
export function matchShortcut(press, state) {
  if (press.altKey) return null;
  const ctrl = Boolean(press.ctrlKey || press.metaKey);
  const key = keyName(press);
  const row = SHORTCUTS.find(
    (r) =>
      r.key === key &&
      r.ctrl === ctrl &&
      (r.shift === null || r.shift === Boolean(press.shiftKey)) &&
      r.when(state),
  );
  return row ? { action: row.action(state), suppress: row.suppress } : null;
}
