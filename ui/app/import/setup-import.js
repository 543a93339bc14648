// Wires import: the "İçe aktar…" entries of the section and group menus and the preview window.

import { byId } from "../widgets/dom.js";
import { cancelImport, confirmImport, openImportPicker } from "./import-commands.js";
import { bindImportWindow } from "./import-window.js";

export function setupImport() {
  bindImportWindow({ confirm: confirmImport, cancel: cancelImport });
  for (const id of ["btn-import-section", "btn-import-group"])
    byId(id)?.addEventListener("click", openImportPicker);
}
