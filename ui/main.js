// The start page's one entry module and the application's composition root. It brings the pieces
// up in their fixed order, publishes the global names they (and tests) reach each other by, wires
// every view to the commands it triggers, and runs the start sequence for the signed-in account.
// The backend client library and `VELORA_CONFIG` are classic scripts loaded while the page is built.

import { setupAccountMenu } from "./app/accounts/account-menu.js";
import { ensureUserScopedCache } from "./app/accounts/account-scope.js";
import {
  autoBackupNote,
  maybeAutoBackup,
  onAutoBackup,
  openBackupsFolderAction,
} from "./app/backup/backup-commands.js";
import { closeRestoreModal, maybeOfferMigration } from "./app/backup/restore-commands.js";
import { isRestoreWindowOpen } from "./app/backup/restore-window.js";
import { setupBackup } from "./app/backup/setup-backup.js";
import {
  createGroupFlow,
  deleteGroup,
  renameGroup,
  showGroupContextMenu,
} from "./app/commands/group-commands.js";
import { createNoteFlow, deleteItem } from "./app/commands/note-commands.js";
import {
  createSectionFlow,
  deleteSection,
  editSectionModal,
  hideSection,
  renameSection,
  reorderSections,
  showHiddenSection,
  showSectionContextMenu,
} from "./app/commands/section-commands.js";
import { htmlToMarkdown } from "./app/content/note-export-text.js";
import {
  closeMobileSidebar,
  drawerOr,
  isMobileSidebarOpen,
  setupDrawer,
} from "./app/drawer/drawer.js";
import { journalKey, openItemEditor, saveBeforeLeaving, setupEditor } from "./app/editor/editor.js";
import { recoverJournal } from "./app/editor/journal.js";
import { wireFocusButtons } from "./app/editor/focus-mode.js";
import { maybeShowGuideFirstRun } from "./app/guide/first-run.js";
import { setupGuideButtons, showGuideButton } from "./app/guide/guide-buttons.js";
import { setupHistory } from "./app/history/history-commands.js";
import { setupEditorImages } from "./app/editor/images.js";
import { setupEditorPaste } from "./app/editor/paste.js";
import { setupSpeechButton } from "./app/editor/speech.js";
import { setupToolbar } from "./app/editor/toolbar.js";
import { setupExport } from "./app/export/setup-export.js";
import { setupImport } from "./app/import/setup-import.js";
import {
  bindKeys,
  enableShortcuts,
  registerLayer,
  registerSelection,
} from "./app/keys/keyboard.js";
import {
  closePalette,
  isPaletteOpen,
  openPalette,
  preparePalette,
  setupPalette,
} from "./app/palette/palette.js";
import { closeReader, isReaderOpen, setupReader } from "./app/reader/reader.js";
import {
  closeMoveModal,
  dropFromSelection,
  exitSelectionMode,
  isSelectionActive,
  selectAllVisible,
  setupSelection,
  toggleItemSelection,
} from "./app/selection/selection.js";
import { isMoveWindowOpen } from "./app/selection/move-window.js";
import {
  bindSettingsWindow,
  openSettings,
  refreshBackupNote,
} from "./app/settings-window/settings-window.js";
import { bindSharing, startSharesBadge } from "./app/share/setup-sharing.js";
import { startMemorySaver } from "./app/start/memory-saver.js";
import { prepareWhenIdle } from "./app/start/prepare-when-idle.js";
import { runStartSequence, whenGuideClosed } from "./app/start/start-sequence.js";
import {
  findSectionById,
  getActiveGroup,
  getActiveSection,
  migrateLegacyIfNeeded,
  notesState,
  onActiveSectionChanged,
  persistSections,
  whenNotesComplete,
} from "./app/state/notes.js";
import { applySettings, loadSettings, setSetting, settings } from "./app/state/settings.js";
import { bindStatsWindow, openStats, prepareStatistics } from "./app/statistics/stats-window.js";
import { loadTrash } from "./app/trash/trash.js";
import { closeTrashModal, setupTrash } from "./app/trash/trash-commands.js";
import { isTrashWindowOpen } from "./app/trash/trash-window.js";
import { setupCloudPolling } from "./app/sync/polling.js";
import { setupStorageNotices } from "./app/sync/storage-notices.js";
import { bindEmptyView, renderEmptyState } from "./app/views/empty-view.js";
import { bindGroupView } from "./app/views/group-view.js";
import {
  bindHiddenSectionsWindow,
  openHiddenSectionsModal,
} from "./app/views/hidden-sections-window.js";
import {
  backToSection,
  closeItemEditor,
  openFirstSection,
  openGroup,
  openSection,
  refreshActiveView,
} from "./app/views/navigation.js";
import { bindSectionView } from "./app/views/section-view.js";
import { bindSidebar, renderSidebar } from "./app/views/sidebar.js";
import { setupSyncIndicator } from "./app/views/sync-indicator.js";
import { showConfirm } from "./app/widgets/confirm.js";
import { setupContextMenu } from "./app/widgets/context-menu.js";
import { hydrateIcons } from "./app/widgets/icons.js";
import { setupMenus } from "./app/widgets/menus.js";
import { setupNameWindow } from "./app/widgets/name-window.js";
import { setupSectionWindow } from "./app/widgets/section-window.js";
import { createAuthUI } from "./auth/auth-ui.js";
import { startCloud } from "./cloud/index.js";
import { loadGuideContent } from "./guide/guide-content-loader.js";
import { createGuide } from "./guide/guide-window.js";
import { createI18n } from "./i18n/i18n.js";
import { createHostCommands } from "./platform/host-commands.js";
import { createNativeBridge } from "./platform/native-bridge.js";

const win = window;
const doc = win.document;

/** What a click (or Enter) on a listed note does; in selection mode it picks the note. */
const noteListActions = {
  activateNote: (id, index, shiftKey) =>
    isSelectionActive() ? toggleItemSelection(id, index, shiftKey) : openItemEditor(id),
  deleteNote: (id) => {
    deleteItem(id);
    dropFromSelection(id);
  },
  openGroup,
  deleteGroup,
};

/** Quick search from the sidebar button and Ctrl+K: the drawer closes first. */
function openQuickSearch() {
  closeMobileSidebar();
  openPalette();
}

/** The keyboard layer and the layers Escape closes that live in this worktree's features. */
function bindKeyboard() {
  bindKeys({
    openPalette: openQuickSearch,
    toggleSidebar: drawerOr(() => setSetting("sidebarHidden", !settings.sidebarHidden)),
  });
  registerLayer("palette", { isOpen: isPaletteOpen, close: closePalette });
  registerLayer("drawer", { isOpen: isMobileSidebarOpen, close: closeMobileSidebar });
  registerLayer("reader", { isOpen: isReaderOpen, close: closeReader });
  // A restore under way keeps its window: closeRestoreModal() refuses while it is busy.
  registerLayer("restore-modal", { isOpen: isRestoreWindowOpen, close: closeRestoreModal });
  registerLayer("trash-modal", { isOpen: isTrashWindowOpen, close: closeTrashModal });
  registerLayer("move-modal", { isOpen: isMoveWindowOpen, close: closeMoveModal });
  // Ctrl+A selects the notes only while the reader does not cover the list.
  registerSelection({
    isActive: () => isSelectionActive() && !isReaderOpen(),
    selectAll: selectAllVisible,
    exit: exitSelectionMode,
  });
}

/** Binds every view to its commands; reads and writes no stored value. */
function bindWorkspace() {
  hydrateIcons(doc);
  setupContextMenu(doc);
  setupNameWindow();
  setupSectionWindow();
  setupStorageNotices(win);
  bindSidebar({
    open: openSection,
    reorder: reorderSections,
    showMenu: showSectionContextMenu,
    newSection: createSectionFlow,
    reveal: drawerOr(() => setSetting("sidebarHidden", false)),
  });
  bindEmptyView({ newSection: createSectionFlow }, doc);
  bindHiddenSectionsWindow({ show: showHiddenSection });
  bindSectionView({
    list: noteListActions,
    showGroupMenu: showGroupContextMenu,
    newEntry: () =>
      getActiveSection()?.structure === "grouped" ? createGroupFlow() : createNoteFlow(),
    renameSection: () => notesState.activeSectionId && renameSection(notesState.activeSectionId),
  });
  bindGroupView({
    list: noteListActions,
    newNote: createNoteFlow,
    back: backToSection,
    renameGroup: () => notesState.activeGroupId && renameGroup(notesState.activeGroupId),
  });
  setupEditor({ onBack: closeItemEditor });
  setupToolbar();
  setupEditorImages();
  setupEditorPaste();
  setupSpeechButton();
  setupPalette();
  setupDrawer(win);
  setupReader();
  bindSettingsWindow({
    backupNote: () => autoBackupNote(),
    openBackupsFolder: () => openBackupsFolderAction(),
  });
  onAutoBackup(refreshBackupNote);
  bindStatsWindow();
  bindKeyboard();
  setupImport();
  setupExport();
  bindSharing();
  setupBackup(doc);
  setupHistory({ registerLayer });
  // A conversion of the open section redraws whichever of its views is shown.
  onActiveSectionChanged(refreshActiveView);
}

/** The ⋯ menus' entries that act on the open section or group; each needs one to act on. */
function bindShellActions() {
  const onSection = (run) => () => {
    if (findSectionById(notesState.activeSectionId)) run(notesState.activeSectionId);
  };
  const onGroup = (run) => () => {
    const group = getActiveGroup();
    if (group) run(group.id);
  };
  const actions = {
    "btn-collapse-sidebar": drawerOr(() => setSetting("sidebarHidden", true)),
    "btn-hidden-sections": openHiddenSectionsModal,
    "btn-edit-section": onSection(editSectionModal),
    "btn-hide-section": onSection(hideSection),
    "btn-delete-section": onSection(deleteSection),
    "btn-delete-group": onGroup(deleteGroup),
    "btn-settings": openSettings,
    "btn-stats": openStats,
  };
  for (const [id, action] of Object.entries(actions))
    doc.getElementById(id)?.addEventListener("click", action);
}

/** A test may ask for a shorter badge period than the 30 s a person gets. */
function sharesBadgeOptions() {
  const ms = Number(win.VELORA_CONFIG?.sharesPollIntervalMs);
  return ms > 0 ? { intervalMs: ms } : {};
}

function startWorkspace() {
  win.performance.mark("velora:workspace-start");
  bindWorkspace();
  const pollIntervalMs = Number(win.VELORA_CONFIG?.pollIntervalMs);
  const started = runStartSequence({
    isLoggedIn: () => win.veloraAuth.isLoggedIn(),
    startMemorySaver: () => startMemorySaver(win),
    ensureUserScopedCache: () => ensureUserScopedCache(win.veloraAuth, win.localStorage),
    prepareNotes: () => win.api.prepareNotes(),
    loadSettings: () => loadSettings(win.api),
    applySettings: () => applySettings(doc),
    loadNotes: async () => {
      await migrateLegacyIfNeeded(win.api);
      // Start-up timing marks, read by the benchmarks and the browser's performance panel.
      win.performance.mark("velora:notes-loaded");
    },
    renderEmptyState: () => renderEmptyState(doc),
    renderSidebar,
    openFirstSection,
    whenNotesComplete,
    setups: [
      // Before the first poll: what the editor had not saved when the page last went comes back.
      () =>
        recoverJournal({
          storage: win.localStorage,
          key: journalKey(),
          sections: notesState.sections,
          persist: () => persistSections(win.api),
        }).catch((e) => console.warn("[journal]", e?.message ?? e)),
      () => setupSyncIndicator(win),
      () => setupAccountMenu(doc),
      () => setupCloudPolling(win, pollIntervalMs > 0 ? { intervalMs: pollIntervalMs } : {}),
      bindShellActions,
      () => setupMenus(doc, win),
      setupTrash,
      () => setupSelection({ markdown: htmlToMarkdown }),
      enableShortcuts,
      () => prepareWhenIdle([preparePalette, prepareStatistics], win),
      () => startSharesBadge(win, sharesBadgeOptions()),
      () => setupGuideButtons(doc, () => win.VeloraGuide),
    ],
    loadTrash: () => loadTrash(win.api),
    wireRemainingButtons: () => {
      doc.getElementById("btn-palette")?.addEventListener("click", openQuickSearch);
      wireFocusButtons(doc);
    },
    startGuide: () => {
      showGuideButton(doc);
      maybeShowGuideFirstRun({
        guide: win.VeloraGuide,
        storage: win.localStorage,
        uid: win.veloraAuth.getActiveUid(),
        signInShown: () => !doc.getElementById("auth-overlay").hidden,
      });
    },
    startAutoBackup: () => maybeAutoBackup(false),
    offerLegacyBackup: () => maybeOfferMigration(),
    whenGuideClosed: (run) => whenGuideClosed(doc, run),
    onPageHide: (listener) => {
      win.addEventListener("pagehide", listener);
      win.addEventListener("beforeunload", listener);
    },
    flushPendingEdit: saveBeforeLeaving,
  });
  started.then((signedIn) => {
    if (signedIn) win.performance.mark("velora:ready");
  });
}

// Interface language.
win.VeloraI18n = createI18n();
win.VeloraI18n.apply();

// The guide's content tables load while the storage comes up.
const guideContent = loadGuideContent();

// Host bridge; null in a plain browser.
win.veloraNative = createNativeBridge(win.veloraShell);

// Asked before the window closes and before every reload the app makes: resolves once the
// editor's pending change is written (the desktop host waits a few seconds for it at most).
win.veloraBeforeClose = () => saveBeforeLeaving();

// Storage facade, sync, accounts and the backend client: publishes `api`, `veloraAuth`, `supa`.
try {
  await startCloud(win, { hostCommands: createHostCommands({ native: win.veloraNative, win }) });
} catch (error) {
  // Without them the sign-in screen and the workspace stay idle; nothing is read or written.
  console.error("[velora] depolama baslatilamadi:", error);
}

// Sign-in screen; covers the window on its own when nobody is signed in.
const authUI = createAuthUI();
win.veloraAuthUI = authUI.facade;
authUI.start();

// The guide: its content tables, then its window (only where the Turkish table is present).
const { tr: guideTr, en: guideEn } = await guideContent;
win.VELORA_GUIDE = guideTr;
win.VELORA_GUIDE_EN = guideEn;
win.VeloraGuide = createGuide({
  doc,
  win,
  content: { tr: guideTr, en: guideEn },
  lang: win.VeloraI18n.lang,
  t: win.VeloraI18n.t,
  getSave: () => win.api?.saveGuidePdf,
});

// Dictation panel: the speech facade the editor's microphone buttons open. Loaded on its own, so
// that a speech module the build did not produce leaves the notes working.
try {
  const { createSpeechToText } = await import("./stt/stt-app.js");
  win.VeloraSTT = createSpeechToText({ win });
} catch (error) {
  console.error("[velora] sesten metne yuklenemedi:", error);
}

// The workspace; `VeloraConfirm` is the one name it publishes.
win.VeloraConfirm = showConfirm;
startWorkspace();
