// What a plain browser offers in place of the host's file dialogs: its file chooser, reading a
// chosen file, and a download.

/** Opens the browser's file chooser; gives the chosen file, or null when none was chosen. */
export function chooseFile(win, accept) {
  return new Promise((resolve) => {
    const input = win.document.createElement("input");
    input.type = "file";
    input.accept = accept;
    input.style.display = "none";
    const finish = (file) => {
      input.remove();
      resolve(file ?? null);
    };
    input.addEventListener("change", () => finish(input.files?.[0]), { once: true });
    input.addEventListener("cancel", () => finish(null), { once: true });
    win.document.body.appendChild(input);
    input.click();
  });
}

/** The chosen file's content: as a data URL (`as` "dataUrl") or an ArrayBuffer. */
export function readFile(win, file, as) {
  return new Promise((resolve, reject) => {
    const reader = new win.FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error);
    if (as === "dataUrl") reader.readAsDataURL(file);
    else reader.readAsArrayBuffer(file);
  });
}

// A large text file is decoded this many bytes at a time, each part a task of its own.
const TEXT_PART_BYTES = 512 * 1024;

/**
 * The text of a file's bytes, decoded a part at a time so that a file of many megabytes never
 * holds the window still: UTF-8, or UTF-16 where a byte-order mark says so (the mark is left out),
 * as reading the file as text does.
 */
export async function decodeTextInParts(bytes, { partBytes = TEXT_PART_BYTES } = {}) {
  const utf16 =
    bytes[0] === 0xff && bytes[1] === 0xfe
      ? "utf-16le"
      : bytes[0] === 0xfe && bytes[1] === 0xff
        ? "utf-16be"
        : null;
  const decoder = new TextDecoder(utf16 ?? "utf-8");
  const parts = [];
  for (let at = 0; at < bytes.length; at += partBytes) {
    parts.push(decoder.decode(bytes.subarray(at, at + partBytes), { stream: true }));
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  parts.push(decoder.decode());
  return parts.join("");
}

/** `text`: the file's text, or its pieces in order. */
export function downloadText(win, name, text, type) {
  downloadBlob(win, name, new win.Blob(Array.isArray(text) ? text : [text], { type }));
}

// The browser takes a file over its address after the click; the address is released once it has.
export const DOWNLOAD_ADDRESS_LIFE_MS = 2000;

export function downloadBlob(win, name, blob) {
  const url = win.URL.createObjectURL(blob);
  downloadAddress(win, name, url);
  win.setTimeout(() => win.URL.revokeObjectURL(url), DOWNLOAD_ADDRESS_LIFE_MS);
}

/** Downloads the file behind a `blob:` address under `name`; the address stays the caller's. */
export function downloadAddress(win, name, url) {
  const a = win.document.createElement("a");
  a.href = url;
  a.download = name;
  a.style.display = "none";
  win.document.body.appendChild(a);
  a.click();
  a.remove();
}

const PRINT_DELAY_MS = 400;
const PRINT_FRAME_LIFE_MS = 60000;

/**
 * Opens the browser's print dialog (where the user may save a PDF) for a whole document, in an
 * invisible frame that runs no script of its own. Gives { ok: true, printed: true }, or
 * { ok: false, error }.
 */
export function printViaBrowser(win, documentHtml) {
  let frame;
  try {
    frame = win.document.createElement("iframe");
    frame.setAttribute("sandbox", "allow-same-origin allow-modals");
    frame.setAttribute("aria-hidden", "true");
    frame.tabIndex = -1;
    frame.style.cssText = "position:fixed;right:0;bottom:0;width:0;height:0;border:0";
    frame.srcdoc = documentHtml;
    win.document.body.appendChild(frame);
  } catch (e) {
    frame?.remove();
    return Promise.resolve({ ok: false, error: e?.message ?? String(e) });
  }
  return new Promise((resolve) => {
    win.setTimeout(() => {
      try {
        frame.contentWindow.focus();
        frame.contentWindow.print();
        resolve({ ok: true, printed: true });
      } catch {
        resolve({ ok: false, error: "Yazdirma baslatilamadi" });
      }
      win.setTimeout(() => frame.remove(), PRINT_FRAME_LIFE_MS);
    }, PRINT_DELAY_MS);
  });
}

/** Offers a file of the application's own tree as a download under `name`. */
export async function downloadAppFile(win, path, name) {
  const response = await win.fetch(new win.URL(path, win.location.href));
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  downloadBlob(win, name, await response.blob());
}
