// What the windows share: a click on the dimmed area around the window cancels it; Escape closes
// it; in a text field Enter saves and Escape cancels, taking the whole key press so that nothing
// beneath the window reacts to it.

export function closeOnBackdrop(overlay, close) {
  overlay.addEventListener("click", (event) => {
    if (event.target === overlay) close();
  });
}

/** Escape inside the window closes it, and only it: what lies beneath does not see the key. */
export function closeOnEscape(overlay, close) {
  overlay.addEventListener("keydown", (event) => {
    if (event.key !== "Escape" || event.defaultPrevented) return;
    event.preventDefault();
    event.stopPropagation();
    close();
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
