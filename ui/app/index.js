// The workspace module: wires the page's controls, then runs the start sequence for the
// signed-in account (or stops at the sign-in gate).

import { ensureUserScopedCache } from "./account-scope.js";
import { setupContextMenu } from "./context-menu.js";
import { renderEmptyState } from "./empty-view.js";
import { wireFocusButtons } from "./focus-mode.js";
import { hydrateIcons } from "./icons.js";
import { startMemorySaver } from "./memory-saver.js";
import { setupMenus } from "./menus.js";
import { setupNameWindow } from "./name-window.js";
import { migrateLegacyIfNeeded, notesState, sectionsSignature } from "./notes.js";
import { applySettings, loadSettings } from "./settings.js";
import { runStartSequence, whenGuideClosed } from "./start.js";
import { setupStorageNotices } from "./storage-notices.js";
import { bindWorkspace, workspaceSteps } from "./workspace.js";

/** Wiring that reads and writes no stored value, done before anyone is known to be signed in. */
function bindBeforeGate(win) {
  const doc = win.document;
  hydrateIcons(doc);
  setupContextMenu(doc);
  setupNameWindow();
  setupStorageNotices(win);
  bindWorkspace();
}

export function startWorkspace(win = globalThis.window) {
  const doc = win.document;
  win.performance.mark("velora:workspace-start");
  bindBeforeGate(win);
  const workspace = workspaceSteps(win);
  const started = runStartSequence({
    isLoggedIn: () => win.veloraAuth.isLoggedIn(),
    startMemorySaver: () => startMemorySaver(win),
    ensureUserScopedCache: () => ensureUserScopedCache(win.veloraAuth, win.localStorage),
    loadSettings: () => loadSettings(win.api),
    applySettings: () => applySettings(doc),
    loadNotes: async () => {
      await migrateLegacyIfNeeded(win.api);
      // Start-up timing marks, read by the benchmarks and the browser's performance panel.
      win.performance.mark("velora:notes-loaded");
    },
    rememberSignature: () => {
      notesState.lastSignature = sectionsSignature(notesState.sections);
    },
    renderEmptyState: () => renderEmptyState(doc),
    renderSidebar: workspace.renderSidebar,
    openFirstSection: workspace.openFirstSection,
    setups: [...workspace.setups, () => setupMenus(doc, win)],
    wireRemainingButtons: () => wireFocusButtons(doc),
    whenGuideClosed: (run) => whenGuideClosed(doc, run),
    onPageHide: (listener) => win.addEventListener("pagehide", listener),
    flushPendingEdit: workspace.flushPendingEdit,
  });
  started.then((signedIn) => {
    if (signedIn) win.performance.mark("velora:ready");
  });
  return started;
}
