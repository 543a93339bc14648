// The editor's formatting toolbar: the commands, the state shown on its buttons, and link
// insertion. Pressing a button never takes the focus out of the editing area.

import { debounce } from "../rules/debounce.js";
import { byId } from "../widgets/dom.js";
import { rememberSelection, restoreSelection, signalInput } from "./editor.js";
import { pickAndInsertImage } from "./images.js";
import { openSpeechToText } from "./speech.js";
import { openModal } from "../widgets/name-window.js";
import { escapeHtml } from "../rules/text.js";

const TOOLBAR_STATE_MS = 120;
const BLOCKS = "h1, h2, h3, blockquote, pre, p, div";
const BLOCK_TAGS = { h1: "H1", h2: "H2", h3: "H3", quote: "BLOCKQUOTE" };
const ENGINE_COMMANDS = {
  undo: "undo",
  redo: "redo",
  bold: "bold",
  italic: "italic",
  underline: "underline",
  strike: "strikeThrough",
  ul: "insertUnorderedList",
  ol: "insertOrderedList",
};
// Commands whose button shows whether the selection already has them.
const STATE_COMMANDS = ["bold", "italic", "underline", "strike", "ul", "ol"];

const doc = () => globalThis.document;
const area = () => byId("editor-content");
const exec = (command, value = null) => doc().execCommand(command, false, value);

/** The nearest heading, quotation, preformatted block, paragraph or division around the caret. */
export function currentBlock() {
  const selection = globalThis.getSelection();
  const anchor = selection?.anchorNode;
  if (!anchor || !area().contains(anchor)) return null;
  const element = anchor.nodeType === Node.ELEMENT_NODE ? anchor : anchor.parentElement;
  const block = element?.closest(BLOCKS);
  return block && block !== area() && area().contains(block) ? block : null;
}

function selectionInside() {
  const selection = globalThis.getSelection();
  return Boolean(
    selection?.rangeCount && area().contains(selection.getRangeAt(0).commonAncestorContainer),
  );
}

export function refreshToolbarState() {
  const toolbar = byId("editor-toolbar");
  if (!toolbar) return;
  const inside = selectionInside();
  const blockTag = inside ? currentBlock()?.tagName : null;
  for (const button of toolbar.querySelectorAll("[data-cmd]")) {
    const cmd = button.dataset.cmd;
    let on = false;
    if (inside && STATE_COMMANDS.includes(cmd)) on = doc().queryCommandState(ENGINE_COMMANDS[cmd]);
    else if (inside && BLOCK_TAGS[cmd]) on = blockTag === BLOCK_TAGS[cmd];
    button.classList.toggle("active", on);
    if (STATE_COMMANDS.includes(cmd) || BLOCK_TAGS[cmd])
      button.setAttribute("aria-pressed", String(on));
  }
}

const refreshToolbarSoon = debounce(refreshToolbarState, TOOLBAR_STATE_MS);

/**
 * The selection's plain text wrapped in MARK. Built through the DOM: the engine's insert-HTML
 * command would turn the element into a styled span, which the cleaner then strips.
 */
function highlightSelection() {
  const selection = globalThis.getSelection();
  if (!selection || selection.isCollapsed || !selection.rangeCount) return;
  const range = selection.getRangeAt(0);
  const mark = doc().createElement("mark");
  mark.textContent = selection.toString();
  range.deleteContents();
  range.insertNode(mark);
  range.selectNodeContents(mark);
  selection.removeAllRanges();
  selection.addRange(range);
}

function toggleBlock(tag) {
  exec("formatBlock", currentBlock()?.tagName === tag ? "P" : tag);
}

/** Asks for an address and inserts a link with the selected text (or the address) as its text. */
export function insertLink() {
  rememberSelection();
  const selection = globalThis.getSelection();
  const text = selection && !selection.isCollapsed ? selection.toString() : "";
  openModal({
    title: "Bağlantı Ekle",
    initialValue: "https://",
    placeholder: "https://ornek.com",
    onSave: (value) => {
      const typed = value.trim();
      if (!typed) return;
      const url = /^https?:\/\//i.test(typed) ? typed : `https://${typed}`;
      area().focus();
      restoreSelection();
      exec(
        "insertHTML",
        `<a href="${escapeHtml(url)}" target="_blank" rel="noopener noreferrer">${escapeHtml(text || url)}</a>`,
      );
      signalInput();
    },
  });
}

export function runToolbarCommand(cmd) {
  area().focus();
  restoreSelection();
  if (cmd === "image") {
    pickAndInsertImage();
    return;
  }
  if (cmd === "link") {
    insertLink();
    return;
  }
  if (cmd === "stt") {
    openSpeechToText();
    return;
  }
  if (cmd === "mark") highlightSelection();
  else if (BLOCK_TAGS[cmd]) toggleBlock(BLOCK_TAGS[cmd]);
  else if (cmd === "clear") {
    exec("removeFormat");
    exec("formatBlock", "P");
  } else if (ENGINE_COMMANDS[cmd]) exec(ENGINE_COMMANDS[cmd]);
  signalInput();
  rememberSelection();
  refreshToolbarState();
}

/** Wired once when the workspace module starts. */
export function setupToolbar() {
  const toolbar = byId("editor-toolbar");
  if (!toolbar) return;
  // Inline formatting as elements (B, I, U, STRIKE), which the cleaner keeps, not style attributes.
  doc().execCommand("styleWithCSS", false, false);
  toolbar.addEventListener("mousedown", (event) => {
    if (event.target instanceof Element && event.target.closest("[data-cmd]"))
      event.preventDefault();
  });
  toolbar.addEventListener("click", (event) => {
    const button = event.target instanceof Element ? event.target.closest("[data-cmd]") : null;
    if (button) runToolbarCommand(button.dataset.cmd);
  });
  doc().addEventListener("selectionchange", refreshToolbarSoon);
}
