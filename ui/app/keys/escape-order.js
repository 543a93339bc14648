// The order in which Escape closes things, one layer per press. Each layer registers itself under
// its name with `isOpen()` and `close()`; the keyboard layer never imports the features it closes.

/**
 * Highest first. The narrow-screen drawer comes right after the palette: it lies over the views
 * and the reader, and every window opened from it closes it first. The nine windows are hidden in
 * this order when no feature registered a close of its own for them.
 */
export const ESCAPE_ORDER = Object.freeze([
  "palette",
  "drawer",
  "reader",
  "restore",
  "settings-modal",
  "stats-modal",
  "shares-modal",
  "share-send-modal",
  "import-modal",
  "restore-modal",
  "hidden-modal",
  "history-modal",
  "trash-modal",
  "move-modal",
  "selection",
  "focus-mode",
  "editor",
  "context-menu",
]);

/** Creates an order; the workspace uses the one below, tests make their own. */
export function createEscapeOrder(fallback = () => null) {
  const layers = new Map();
  return {
    /** `layer`: { isOpen(), close() }; a later registration under the same name replaces it. */
    register(name, layer) {
      if (!ESCAPE_ORDER.includes(name)) throw new Error(`unknown Escape layer: ${name}`);
      layers.set(name, layer);
    },
    /** Closes the first open layer; its name, or null when nothing was open. */
    closeTop() {
      for (const name of ESCAPE_ORDER) {
        const layer = layers.get(name) ?? fallback(name);
        if (layer?.isOpen()) {
          layer.close();
          return name;
        }
      }
      return null;
    },
  };
}
