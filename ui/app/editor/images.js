// Images in the editor: pasted, dropped or picked; scaled to at most 1600 pixels and re-encoded
// before they are embedded as data URLs; inserted at the caret.

import { byId } from "../widgets/dom.js";
import { ensureCaretInEditor, restoreSelection, signalInput } from "./editor.js";
import { IMAGE_QUALITY, keptAsIs, needsReencoding, scaledSize } from "../content/image-rules.js";
import { allowedUrl } from "../content/sanitize.js";

const area = () => byId("editor-content");

function decode(dataUrl) {
  const image = new Image();
  image.src = dataUrl;
  return image.decode().then(() => image);
}

/** The image smaller where it pays; any failure gives the input back. */
export async function optimizeImageDataUrl(dataUrl) {
  if (keptAsIs(dataUrl)) return dataUrl;
  try {
    const image = await decode(dataUrl);
    if (!image.naturalWidth || !image.naturalHeight) return dataUrl;
    const { scale, width, height } = scaledSize(image.naturalWidth, image.naturalHeight);
    if (!needsReencoding(scale, dataUrl.length)) return dataUrl;
    const canvas = globalThis.document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext("2d");
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = "high";
    context.drawImage(image, 0, 0, width, height);
    let encoded = canvas.toDataURL("image/webp", IMAGE_QUALITY);
    if (!encoded.startsWith("data:image/webp"))
      encoded = canvas.toDataURL("image/jpeg", IMAGE_QUALITY);
    return encoded.length < dataUrl.length ? encoded : dataUrl;
  } catch {
    return dataUrl;
  }
}

function readAsDataUrl(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

/** Optimises, stores through the facade and inserts the image at the caret. */
export async function insertImageDataUrl(dataUrl) {
  const optimized = await optimizeImageDataUrl(dataUrl);
  let saved;
  try {
    saved = await globalThis.api.saveImage(optimized);
  } catch (error) {
    saved = { ok: false, error: error?.message };
  }
  if (!saved?.ok || !saved.dataUrl) {
    globalThis.alert(`Resim kaydedilemedi: ${saved?.error || "bilinmeyen hata"}`);
    return;
  }
  // The engine builds the element and sets the source as an attribute, never as markup.
  if (!allowedUrl("src", saved.dataUrl)) return;
  area().focus();
  ensureCaretInEditor();
  globalThis.document.execCommand("insertImage", false, saved.dataUrl);
  signalInput();
}

export async function insertImageFile(file) {
  let dataUrl;
  try {
    dataUrl = await readAsDataUrl(file);
  } catch {
    return;
  }
  await insertImageDataUrl(dataUrl);
}

/** The toolbar's image button: the facade's chooser (the host's on the desktop). */
export async function pickAndInsertImage() {
  let picked;
  try {
    picked = await globalThis.api.pickImage();
  } catch (error) {
    picked = { ok: false, error: error?.message ?? String(error) };
  }
  if (picked?.ok && picked.dataUrl) {
    restoreSelection();
    await insertImageDataUrl(picked.dataUrl);
  } else if (picked?.error) {
    globalThis.alert(`Resim seçilemedi: ${picked.error}`);
  }
}

export const isImage = (type) => typeof type === "string" && type.startsWith("image");

/** Dropped images; wired once when the workspace module starts. */
export function setupEditorImages() {
  const content = area();
  content.addEventListener("dragover", (event) => {
    if (!event.dataTransfer?.types.includes("Files")) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
  });
  content.addEventListener("drop", async (event) => {
    const files = [...(event.dataTransfer?.files ?? [])].filter((f) => isImage(f.type));
    if (files.length === 0) return;
    event.preventDefault();
    // The images land where they were dropped, one after another in drop order.
    const at = globalThis.document.caretRangeFromPoint?.(event.clientX, event.clientY);
    if (at && content.contains(at.commonAncestorContainer)) {
      const selection = globalThis.getSelection();
      selection.removeAllRanges();
      selection.addRange(at);
    }
    for (const file of files) await insertImageFile(file);
  });
}
