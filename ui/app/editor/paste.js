// Pasting into the editing area: an image first, else rich text cleaned by the markup cleaner,
// else the editing engine's own course.

import { byId } from "../widgets/dom.js";
import { signalInput } from "./editor.js";
import { insertImageFile, isImage } from "./images.js";
import { htmlToText } from "../content/note-text.js";
import { sanitizeHtml } from "../content/sanitize.js";

/** Wired once when the workspace module starts. */
export function setupEditorPaste() {
  const content = byId("editor-content");
  content.addEventListener("paste", (event) => {
    const data = event.clipboardData;
    if (!data) return;
    // Only the first image is taken; further image items are ignored.
    const imageItem = [...data.items].find((item) => isImage(item.type));
    if (imageItem) {
      event.preventDefault();
      const file = imageItem.getAsFile();
      if (file) insertImageFile(file);
      return;
    }
    const html = data.getData("text/html");
    if (!html) return;
    event.preventDefault();
    const clean = sanitizeHtml(html);
    // Markup that cleans down to no text (an image alone, say) gives way to the plain text.
    if (htmlToText(clean)) globalThis.document.execCommand("insertHTML", false, clean);
    else globalThis.document.execCommand("insertText", false, data.getData("text/plain"));
    signalInput();
  });
}
