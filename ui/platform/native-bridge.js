// The host bridge `veloraNative`: one method per host command over the desktop shell's
// `invoke(command, args)`. In a plain browser there is no shell and the bridge is null.

export function createNativeBridge(shell) {
  if (!shell || typeof shell.invoke !== "function") return null;
  const call = (command, args = {}) => shell.invoke(command, args);
  return {
    pickImage: () => call("pick_image"),
    exportBackup: (payload) => call("export_backup", { payload }),
    importBackup: (path) => call("import_backup", { path: path || null }),
    findBackups: () => call("find_backups"),
    autoBackup: (payload) => call("auto_backup", { payload }),
    openBackupsFolder: () => call("open_backups_folder"),
    confirm: (opts) => call("confirm", { opts: opts || {} }),
    loadLegacy: (key) => call("load_legacy", { key }),
    googleSignIn: (url) => call("google_sign_in", { url }),
    saveTextFile: (title, text, ext) => call("save_text_file", { title, text, ext }),
    exportPdf: (title, html) => call("export_pdf", { title, html }),
    saveGuidePdf: (lang) => call("save_guide_pdf", { lang: lang ?? "tr" }),
    openExternal: (url) => call("open_external", { url }),
    setMemoryLevel: (low) => call("set_memory_level", { low: Boolean(low) }),
  };
}
