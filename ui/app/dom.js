// The few page look-ups the workspace views share.

export const byId = (id) => globalThis.document.getElementById(id);

export function setShown(id, shown) {
  const el = byId(id);
  if (el) el.hidden = !shown;
}
