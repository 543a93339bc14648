// The guide's buttons in the workspace: the sidebar tool, the two ⋯ menu entries and the round
// "?" button at the bottom right.

import { showToast } from "../widgets/toast.js";

export const GUIDE_BUTTONS = ["btn-guide", "btn-guide-more", "btn-guide-editor", "guide-fab"];

/** Opens the guide without the welcome strip; a build without it says so. */
export function openGuide(guide) {
  if (guide) {
    guide.open({ welcome: false });
    return;
  }
  showToast({ title: "Kullanım kılavuzu bu sürümde bulunamadı", kind: "danger" });
}

export function setupGuideButtons(doc, getGuide) {
  for (const id of GUIDE_BUTTONS) {
    doc.getElementById(id)?.addEventListener("click", () => openGuide(getGuide()));
  }
}

export function showGuideButton(doc) {
  const fab = doc.getElementById("guide-fab");
  if (fab) fab.hidden = false;
}
