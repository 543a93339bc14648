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

export function readFile(win, file, as) {
  return new Promise((resolve, reject) => {
    const reader = new win.FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error);
    if (as === "dataUrl") reader.readAsDataURL(file);
    else reader.readAsText(file);
  });
}

/** `text`: the file's text, or its pieces in order. */
export function downloadText(win, name, text, type) {
  const url = win.URL.createObjectURL(new win.Blob(Array.isArray(text) ? text : [text], { type }));
  const a = win.document.createElement("a");
  a.href = url;
  a.download = name;
  a.style.display = "none";
  win.document.body.appendChild(a);
  a.click();
  a.remove();
  win.setTimeout(() => win.URL.revokeObjectURL(url), 1000);
}
