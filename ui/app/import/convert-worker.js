// Converts an imported file's text to note markup parts away from the page's thread: a Markdown
// file of many megabytes takes longer than one frame.
import { markupParts } from "./markup-parts.js";

globalThis.onmessage = ({ data }) => {
  globalThis.postMessage({ result: markupParts(data.kind, data.text) });
};
