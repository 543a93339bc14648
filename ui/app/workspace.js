// The workspace's own controls (sidebar, views, editor) wired into the start sequence: what is
// bound before the sign-in gate, the start steps that draw and open, and the setups that run once
// an account is known.

import { setupAccountMenu } from "./account-menu.js";
import { setupCloudPolling } from "./cloud-polling.js";
import { setupEditor, writePendingEdit } from "./editor.js";
import { setupEditorImages } from "./editor-images.js";
import { setupEditorPaste } from "./editor-paste.js";
import { setupSpeechButton } from "./editor-speech.js";
import { setupToolbar } from "./editor-toolbar.js";
import { setupSectionDialog } from "./section-dialog.js";
import { setupSectionViews } from "./section-view.js";
import { renderSidebar, setupShellActions, setupSidebar } from "./sidebar.js";
import { setupSyncIndicator } from "./sync-indicator.js";
import { onTrashRestore } from "./trash-handoff.js";
import { openFirstSection, redrawAll } from "./views.js";

/** Wiring that reads and writes no stored value. */
export function bindWorkspace() {
  setupSidebar();
  setupSectionDialog();
  setupSectionViews();
  setupEditor();
  setupToolbar();
  setupEditorImages();
  setupEditorPaste();
  setupSpeechButton();
  onTrashRestore(redrawAll);
}

/** The start steps this part of the workspace fills, for a signed-in account. */
export function workspaceSteps(win = globalThis.window) {
  const pollIntervalMs = Number(win.VELORA_CONFIG?.pollIntervalMs);
  return {
    renderSidebar,
    openFirstSection: () => openFirstSection(),
    // In start order, before the ⋯ menus.
    setups: [
      () => setupSyncIndicator(win),
      () => setupAccountMenu(win.document),
      () => setupCloudPolling(win, pollIntervalMs > 0 ? { intervalMs: pollIntervalMs } : {}),
      setupShellActions,
    ],
    flushPendingEdit: writePendingEdit,
  };
}
