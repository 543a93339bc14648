// The import preview window: title field, the preview (rendered Markdown, or plain text), the
// status line with progress, Cancel and Import. Large content is shown a part at a time, and only
// its beginning: the whole of it is imported all the same.

import { closeOnBackdrop, wireDialogField } from "../widgets/dialog-window.js";
import { byId, makeElement } from "../widgets/dom.js";
import { t } from "../widgets/interface-text.js";

// How much the preview shows before it says that the rest follows only in the note.
const PREVIEW_CHARS = 512 * 1024;
const TEXT_PART_CHARS = 16 * 1024;
const TRUNCATED = "Önizleme dosyanın başını gösteriyor; içeri aktarınca tamamı eklenir.";

const STATUS_OF_KIND = {
  md: "Markdown biçimi korunarak aktarılacak.",
  pdf: "PDF metni düz metin olarak aktarılacak.",
  text: "",
};

let drawing = 0; // the latest preview drawing; an older one still appending stops

// One part per frame, so that each frame lays out one part and not all that came since the last.
const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));

export const isImportWindowOpen = () => !byId("import-modal").hidden;

/** Opens the window empty, with `title` in the field and Import disabled until content is set. */
export function openImportWindow(title) {
  drawing += 1;
  byId("import-title").value = title;
  const preview = byId("import-preview");
  preview.className = "import-preview";
  preview.replaceChildren();
  setImportStatus("");
  setImportReady(false);
  byId("import-modal").hidden = false;
  byId("import-title").focus();
}

export function closeImportWindow() {
  drawing += 1;
  byId("import-modal").hidden = true;
  byId("import-preview").replaceChildren();
}

export const importTitleValue = () => byId("import-title").value;

export function setImportReady(ready) {
  byId("import-confirm").disabled = !ready;
}

/** The status line: a text, and a progress figure beside it (numbers need no translation). */
export function setImportStatus(text, { error = false, progress = "" } = {}) {
  const status = byId("import-status");
  status.classList.toggle("is-error", error);
  status.replaceChildren();
  if (text) status.append(makeElement("span", "", text));
  if (progress) status.append(makeElement("span", "import-progress", progress));
}

const NOT_TEXT = "Bu dosya metin gibi görünmüyor.";

/** A file that is not text: the preview says so, and Import stays off. */
export function showNotText() {
  const preview = byId("import-preview");
  preview.className = "import-preview";
  // The page translator passes over the preview (it holds the file's own text).
  preview.replaceChildren(makeElement("p", "import-not-text", t(NOT_TEXT)));
  setImportStatus("");
  setImportReady(false);
}

export const showKindStatus = (kind) => setImportStatus(STATUS_OF_KIND[kind] ?? "");

function textParts(text) {
  const parts = [];
  let at = 0;
  const end = Math.min(text.length, PREVIEW_CHARS);
  while (at < end) {
    let next = Math.min(end, at + TEXT_PART_CHARS);
    const lineEnd = text.indexOf("\n", next);
    if (next < end && lineEnd >= 0 && lineEnd < end) next = lineEnd + 1;
    parts.push(text.slice(at, next));
    at = next;
  }
  return parts;
}

/**
 * Draws the preview: clean markup parts rendered (`parts`), or `text` as plain text; one part per
 * frame, up to the preview's length. Each part is a box of its own that is laid out only once it
 * scrolls near (styles), so the frames that add parts below the visible one stay short.
 */
export async function drawImportPreview({ parts, text }) {
  const mine = ++drawing;
  const preview = byId("import-preview");
  preview.className = parts ? "import-preview rendered" : "import-preview";
  preview.replaceChildren();
  let shown = 0;
  const pieces = parts ?? textParts(text ?? "");
  for (const piece of pieces) {
    if (mine !== drawing) return;
    if (shown >= PREVIEW_CHARS) {
      preview.append(makeElement("p", "import-truncated", TRUNCATED));
      return;
    }
    if (parts) {
      const part = makeElement("div", "import-part");
      part.insertAdjacentHTML("beforeend", piece);
      preview.append(part);
    } else preview.append(makeElement("div", "import-part", piece));
    shown += piece.length;
    await nextFrame();
  }
  if (!parts && (text ?? "").length > PREVIEW_CHARS && mine === drawing)
    preview.append(makeElement("p", "import-truncated", TRUNCATED));
}

/** `actions`: confirm(), cancel(). */
export function bindImportWindow(actions) {
  byId("import-cancel").addEventListener("click", actions.cancel);
  byId("import-confirm").addEventListener("click", actions.confirm);
  closeOnBackdrop(byId("import-modal"), actions.cancel);
  wireDialogField(byId("import-title"), {
    save: () => {
      if (!byId("import-confirm").disabled) actions.confirm();
    },
    cancel: actions.cancel,
  });
}
