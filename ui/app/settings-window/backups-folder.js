// "Yedek Klasörü": opens the backups folder through the facade; outside the desktop app (or when
// the host cannot open it) the system message says so.

export const BACKUPS_FOLDER_FAILED =
  "Yedek klasörü açılamadı. Bu özellik yalnızca masaüstü uygulamasında kullanılabilir.";

export async function openBackupsFolder(api = globalThis.api, win = globalThis.window) {
  let result = null;
  try {
    if (typeof api?.openBackupsFolder === "function") result = await api.openBackupsFolder();
  } catch {
    result = null;
  }
  if (result?.ok !== true) win.alert(BACKUPS_FOLDER_FAILED);
}
