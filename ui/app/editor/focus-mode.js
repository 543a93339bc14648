// The focus-mode buttons of the editor: toggling keeps the caret in the editing area.

import { setSetting, settings } from "../state/settings.js";

export function wireFocusButtons(doc = globalThis.document) {
  const editing = () => doc.getElementById("editor-content");
  const editorOpen = () => doc.body.classList.contains("editing");
  const toggle = doc.getElementById("btn-focus-mode");
  const exit = doc.getElementById("btn-focus-exit");
  // A press must not move the focus out of the editing area.
  const keepFocus = (event) => event.preventDefault();

  toggle?.addEventListener("mousedown", keepFocus);
  toggle?.addEventListener("click", () => {
    setSetting("focusMode", !settings.focusMode);
    if (settings.focusMode && editorOpen()) editing()?.focus();
  });
  exit?.addEventListener("mousedown", keepFocus);
  exit?.addEventListener("click", () => {
    setSetting("focusMode", false);
    if (editorOpen()) editing()?.focus();
  });
}
