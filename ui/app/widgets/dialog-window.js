// What the windows share: showing one puts the keyboard in it; a click on the dimmed area around
// the window cancels it; in a window's text field Enter saves and Escape cancels, taking the whole
// key press so that nothing beneath the window reacts to it.

export function showWindow(overlay) {
  overlay.hidden = false;
  overlay.querySelector(".modal-window")?.focus();
}

export function closeOnBackdrop(overlay, close) {
  overlay.addEventListener("click", (event) => {
    if (event.target === overlay) close();
  });
}

export function wireDialogField(field, { save, cancel }) {
  field.addEventListener("keydown", (event) => {
    if (event.isComposing) return;
    if (event.key === "Enter") {
      event.preventDefault();
      save();
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      cancel();
    }
  });
}
