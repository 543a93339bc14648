// The few page look-ups the workspace views share.

export const byId = (id) => globalThis.document.getElementById(id);

export function setShown(id, shown) {
  const el = byId(id);
  if (el) el.hidden = !shown;
}

/** A new element with a class and, when given, its text (always as text, never as markup). */
export function makeElement(tag, className, text) {
  const el = globalThis.document.createElement(tag);
  if (className) el.className = className;
  if (text !== undefined) el.textContent = text;
  return el;
}
