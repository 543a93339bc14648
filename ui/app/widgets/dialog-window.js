// What the windows with a text field share: a click on the dimmed area around the window cancels
// it; in the field Enter saves and Escape cancels, taking the whole key press so that nothing
// beneath the window reacts to it.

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
