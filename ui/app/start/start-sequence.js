// The workspace start sequence. It runs once per page load; every account change reloads the
// page and so runs it again. Without a signed-in account it stops before any stored value is
// read or written, so that an empty notes value can never be written before the account's real
// notes are known.
//
// The steps come in as a record so that each piece of the workspace plugs in its own part;
// steps marked optional are skipped while the piece that provides them is absent.

const GUIDE_WAIT_MS = 900;
const GUIDE_WAIT_LIMIT_MS = 120000;

/**
 * @param {object} s
 *   isLoggedIn, startMemorySaver, ensureUserScopedCache, loadSettings, applySettings, loadNotes,
 *   renderEmptyState, setups (list, in order), wireRemainingButtons,
 *   onPageHide(listener); optional: prepareNotes (begins reading the notes while the settings
 *   load), renderSidebar, openFirstSection, whenNotesComplete (the first section shows before
 *   every section's notes are in; true when sections were added meanwhile), loadTrash,
 *   startAutoBackup, startGuide, whenGuideClosed(run), offerLegacyBackup, flushPendingEdit.
 * @returns {Promise<boolean>} whether the workspace started for a signed-in account.
 */
export async function runStartSequence(s) {
  let signedIn = false;
  try {
    signedIn = Boolean(await s.isLoggedIn());
  } catch {
    signedIn = false;
  }
  s.startMemorySaver();
  if (!signedIn) return false;

  await s.ensureUserScopedCache();
  // The device's notes begin to load while the settings, which say which section opens first,
  // still come in. A failure here shows again when the notes are opened.
  Promise.resolve()
    .then(() => s.prepareNotes?.())
    .catch(() => {});
  await s.loadSettings();
  s.applySettings();
  await s.loadNotes();
  s.renderSidebar?.();
  s.renderEmptyState();
  s.openFirstSection?.();
  // Sections that arrived after the first one shown join the sidebar.
  if (await s.whenNotesComplete?.()) s.renderSidebar?.();
  for (const setup of s.setups) setup();
  await s.loadTrash?.();
  s.wireRemainingButtons();
  if (s.startAutoBackup)
    Promise.resolve()
      .then(s.startAutoBackup)
      .catch(() => {});
  s.startGuide?.();
  if (s.offerLegacyBackup) {
    setTimeout(() => s.whenGuideClosed(s.offerLegacyBackup), GUIDE_WAIT_MS);
  }
  s.onPageHide(() => s.flushPendingEdit?.());
  return true;
}

/** Runs `run` once the guide window is closed: at once, or when it closes, at most 120 s on. */
export function whenGuideClosed(doc, run, limitMs = GUIDE_WAIT_LIMIT_MS) {
  const guide = doc.getElementById("guide-modal");
  if (!guide || guide.hidden) {
    run();
    return;
  }
  let done = false;
  const finish = () => {
    if (done) return;
    done = true;
    observer.disconnect();
    clearTimeout(timer);
    run();
  };
  const observer = new MutationObserver(() => {
    if (guide.hidden) finish();
  });
  observer.observe(guide, { attributes: true, attributeFilter: ["hidden"] });
  const timer = setTimeout(finish, limitMs);
}
