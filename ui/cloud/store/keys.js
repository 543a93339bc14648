// Names of every device key the store, the sync bookkeeping and the account vault use.
// Values live under u/{uid}/{key} in the value store; bookkeeping lives in local storage.

export const ANON = "anon";

/** Logical keys that never leave the device. */
export const DEVICE_ONLY_KEYS = new Set(["settings"]);

export const isSyncedKey = (key) => !DEVICE_ONLY_KEYS.has(key);

/**
 * The notes and the trash: kept by the persistence worker and merged with other devices' changes
 * together, in this order when pushed (a deletion's trash entry goes out before the notes lose
 * the record).
 */
export const NOTES_KEYS = ["trash", "sections"];
export const isNotesKey = (key) => NOTES_KEYS.includes(key);

const scopeId = (uid) => uid || ANON;

export const namespacePrefixFor = (uid) => `u/${scopeId(uid)}/`;
export const storageKeyFor = (uid, key) => namespacePrefixFor(uid) + key;
export const isNamespacedKey = (storageKey) =>
  typeof storageKey === "string" && storageKey.startsWith("u/");

export const META_PREFIX = "velora_meta_";
export const metaKeyFor = (uid, key) => META_PREFIX + storageKeyFor(uid, key);
export const dirtyKeyFor = (uid) => `velora_dirty_keys:${scopeId(uid)}`;
export const conflictsKeyFor = (uid) => `velora_conflicts:${scopeId(uid)}`;
export const legacyMigratedKeyFor = (uid) => `velora_legacy_migrated:${uid}`;

// Unscoped bookkeeping of the single-account layout, read once by the migration.
export const LEGACY_DIRTY_KEY = "velora_dirty_keys";
export const LEGACY_CONFLICTS_KEY = "velora_conflicts";
export const LEGACY_OWNER_KEY = "velora_legacy_owner";

export const LAST_UID_KEY = "velora_last_uid";
export const SESSION_MARKER_KEY = "velora_session";
export const ACCOUNTS_KEY = "velora_accounts_v1";
export const AUTH_STORAGE_KEY = "velora-auth";
export const ACTIVE_TOKEN_KEY = "velora_auth_active_token";
export const AUX_PREFIX = "velora_auth_aux:";
export const auxKeyFor = (name) => AUX_PREFIX + name;
export const ARCHIVE_PREFIX = "velora_account_token_";
export const archiveKeyFor = (uid) => ARCHIVE_PREFIX + uid;

// Per-account marks of the backup features, in local storage.
export const migrationOfferedKeyFor = (uid) => `velora_migration_offered:${uid}`;
export const lastAutoBackupKeyFor = (uid) =>
  uid ? `velora_last_auto_backup:${uid}` : "velora_last_auto_backup";

/** The editor's journal: what it had not yet saved when the page went away (local storage). */
export const journalKeyFor = (uid) => `velora_journal:${scopeId(uid)}`;
