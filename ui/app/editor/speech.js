// Dictation into the open note: the dictation panel (`VeloraSTT`) gives back text, which goes in
// at the last caret position of the editing area.

import { byId } from "../widgets/dom.js";
import {
  ensureCaretInEditor,
  hasRememberedSelection,
  rememberSelection,
  restoreSelection,
  signalInput,
} from "./editor.js";
import { notesState } from "../state/notes.js";
import { escapeHtml } from "../rules/text.js";
import { showToast } from "../widgets/toast.js";

/** Line ends made LF, three or more line breaks cut to two, trimmed. */
export function tidySpeechText(text) {
  return String(text ?? "")
    .replace(/\r\n/g, "\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}

export function insertSpeechText(text) {
  const tidy = tidySpeechText(text);
  if (!tidy || !notesState.activeItemId) return;
  const content = byId("editor-content");
  content.focus();
  if (hasRememberedSelection()) restoreSelection();
  else ensureCaretInEditor();
  const html = escapeHtml(tidy).replace(/\n/g, "<br>");
  if (!globalThis.document.execCommand("insertHTML", false, html)) {
    const selection = globalThis.getSelection();
    const range = selection.getRangeAt(0);
    range.deleteContents();
    const node = globalThis.document.createTextNode(tidy);
    range.insertNode(node);
    range.setStartAfter(node);
    range.collapse(true);
    selection.removeAllRanges();
    selection.addRange(range);
  }
  signalInput();
  rememberSelection();
  showToast({
    title: "Ses metne dönüştürüldü",
    detail: "Metin hazır; gözden geçirip nota ekleyebilirsin.",
    kind: "success",
  });
}

export async function openSpeechToText() {
  const stt = globalThis.VeloraSTT;
  if (!stt?.open) {
    showToast("Sesten metne bu sürümde kullanılamıyor");
    return;
  }
  if (!notesState.activeItemId) {
    showToast("Önce bir not aç");
    return;
  }
  rememberSelection();
  try {
    const result = await stt.open();
    if (result?.text) insertSpeechText(result.text);
  } catch (error) {
    showToast(`Sesten metne açılamadı: ${error?.message || "bilinmeyen hata"}`);
  }
}

/** The header's microphone button; pressing it leaves the caret in the editing area. */
export function setupSpeechButton() {
  const button = byId("btn-stt");
  if (!button) return;
  button.addEventListener("mousedown", (event) => event.preventDefault());
  button.addEventListener("click", openSpeechToText);
}
