// Converts an imported file's text to note markup blocks away from the page's thread: a Markdown
// file of many megabytes takes longer than one frame.
import { markdownBlocks, textBlocks } from "../content/markdown-to-html.js";

globalThis.onmessage = ({ data }) => {
  const blocks = data.kind === "md" ? markdownBlocks(data.text) : textBlocks(data.text);
  globalThis.postMessage({ result: blocks });
};
