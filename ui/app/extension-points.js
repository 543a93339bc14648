// Pieces of the workspace that come with later work register here: bulk selection, the
// narrow-screen drawer, restore from backup, and the section and group actions of export, sharing
// and reading. Until a piece registers, its point does nothing and its menu entries stay out.

export const selection = {
  isActive: () => false,
  /** Leaves selection mode without redrawing. */
  exitSilently() {},
  /** A click on a listed note in selection mode: (note id, position in the shown list, Shift held). */
  toggle() {},
  /** A deleted note leaves the selection; the marks and the bar are refreshed. */
  forget() {},
};

export const drawer = {
  close() {},
  /** On the narrow layout the reveal button toggles the drawer instead of the sidebar flag. */
  isNarrow: () => false,
  toggle() {},
};

/** Set while a restore from backup replaces the notes; polling stays away meanwhile. */
export const restore = { running: false };

/** Each is a function (a section or group id) once its piece is present, else null. */
export const sectionActions = { exportMarkdown: null, share: null };
export const groupActions = { exportMarkdown: null, share: null };
