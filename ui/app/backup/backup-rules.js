// Pure rules of backups: the file's record, when the daily copy is due, the settings window's note
// about it, and which backup found on this computer may be offered to which account.

export const BACKUP_VERSION = "1.0.0";
export const AUTO_BACKUP_INTERVAL_MS = 24 * 60 * 60 * 1000;

const AUTO_PREFIX = "velora-oto-";
const DATE_PART = /^\d{4}-\d\d-\d\d$/;
const ID_AND_DATE = /^(.+)-(\d{4}-\d\d-\d\d)$/;

/**
 * The backup record, members in file order. `accountUid` is given for the daily copies only
 * (null when no account is active); a manual backup has no such member.
 */
export function backupPayload({ sections, settings, now, accountUid }) {
  const payload = { velora_version: BACKUP_VERSION, exported_at: new Date(now).toISOString() };
  if (accountUid !== undefined) payload.account_uid = accountUid;
  payload.sections = sections;
  payload.settings = { ...settings, hiddenSections: { ...settings.hiddenSections } };
  return payload;
}

/** A stored last-backup time: decimal milliseconds, anything else counts as never. */
export function readBackupTime(text) {
  const n = Number(text);
  return typeof text === "string" && text.trim() !== "" && Number.isFinite(n) ? n : 0;
}

/** Due a day after the last copy; a last time ahead of the clock (set back since) is no reason to wait. */
export const autoBackupDue = (last, now) => last > now || now - last >= AUTO_BACKUP_INTERVAL_MS;

const DAILY = " · günlük, son 7 kopya tutulur.";

/**
 * The settings window's line about the daily copy. `desktop`: the facade offers the automatic
 * backup on the desktop; `last`: the last copy's time (0 for none yet).
 */
export function autoBackupNoteText({ desktop, last, locale }) {
  if (!desktop) return "Otomatik yedekleme yalnızca masaüstü uygulamasında çalışır.";
  if (last > 0)
    return `Otomatik yedek: son alınma ${new Date(last).toLocaleString(locale)}${DAILY}`;
  return `Otomatik yedek: ilk kopya birazdan alınacak${DAILY}`;
}

/**
 * Whose daily copy a file of the backups folder is: the account id its name carries, or null
 * for a copy written without one.
 */
export function autoBackupOwner(name) {
  if (typeof name !== "string" || !name.startsWith(AUTO_PREFIX) || !name.endsWith(".json"))
    return null;
  const middle = name.slice(AUTO_PREFIX.length, -".json".length);
  if (DATE_PART.test(middle)) return null;
  return ID_AND_DATE.exec(middle)?.[1] ?? null;
}

/**
 * Daily copies name the account they belong to and are offered only to that account (one
 * computer may hold the copies of several); manual backups name none and may be offered to any.
 * The newest entry this account may see, or null.
 */
export function offerableBackup(entries, uid) {
  if (!Array.isArray(entries)) return null;
  for (const entry of entries) {
    if (typeof entry?.path !== "string" || entry.path === "") continue;
    if (entry.kind === "auto" ? autoBackupOwner(entry.name) === uid : entry.kind === "backup")
      return entry;
  }
  return null;
}

/** A backup read for the offer that names another account is not handed over. */
export function namesOtherAccount(data, uid) {
  const owner = data?.account_uid;
  return typeof owner === "string" && owner !== uid;
}
