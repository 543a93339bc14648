// Wires sharing: the share entries of the editor, group view and context menus, the send window,
// the shares window, and (once an account is signed in) the badge's refresh every 30 s.

import { addGroupMenuEntries } from "../commands/group-commands.js";
import { addSectionMenuEntries } from "../commands/section-commands.js";
import { notesState } from "../state/notes.js";
import { byId } from "../widgets/dom.js";
import {
  acceptShare,
  cancelShare,
  chooseSharesTab,
  closeShares,
  declineShare,
  openShareFor,
  openShares,
  refreshSharesBadge,
  sendShare,
} from "./share-commands.js";
import { bindShareWindow } from "./share-window.js";
import { bindSharesWindow } from "./shares-window.js";

const BADGE_REFRESH_MS = 30000;

export function bindSharing() {
  bindShareWindow({ send: sendShare, cancel: cancelShare });
  bindSharesWindow({
    open: openShares,
    close: closeShares,
    chooseTab: chooseSharesTab,
    accept: acceptShare,
    decline: declineShare,
  });
  byId("btn-share-item")?.addEventListener("click", () => openShareFor("item"));
  byId("btn-share-group")?.addEventListener("click", () =>
    openShareFor("group", notesState.activeGroupId),
  );
  const share = (type) => (id) => [{ label: "📤 Paylaş", action: () => openShareFor(type, id) }];
  addSectionMenuEntries(share("section"));
  addGroupMenuEntries(share("group"));
}

/** `intervalMs` stands in for the 30 s period where a test asks for a shorter one. */
export function startSharesBadge(win, { intervalMs = BADGE_REFRESH_MS } = {}) {
  refreshSharesBadge();
  win.setInterval(refreshSharesBadge, intervalMs);
}
