// The rules of backup files: names, time stamps, listing, pruning, reading and writing.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json.h"
#include "velora/result.h"

namespace velora {

inline constexpr std::uintmax_t kMaxBackupBytes = 80ull * 1024 * 1024;  // bytes
inline constexpr std::size_t kAutoBackupsKept = 7;                      // files
inline constexpr std::size_t kBackupsListed = 5;                        // files
inline constexpr std::string_view kManualPrefix = "velora-yedek-";
inline constexpr std::string_view kAutoPrefix = "velora-oto-";

using SystemTime = std::chrono::system_clock::time_point;

// UTC "2025-03-04T09-05-07"; a clock before 1970 gives 1970-01-01T00-00-00.
std::string backup_time_stamp(SystemTime now);
// UTC "2025-03-04".
std::string utc_date(SystemTime now);

std::string manual_backup_name(SystemTime now);

// The payload's `account_uid` when it is 1 to 64 ASCII letters, digits or "-".
std::optional<std::string> usable_account_id(const Json& payload);
std::string auto_backup_name(const std::optional<std::string>& account_id, SystemTime now);

// Whether a name in the backups folder is one of this account's daily copies (or, without an
// id, one of the copies without an id).
bool in_auto_backup_set(std::string_view name, const std::optional<std::string>& account_id);

struct Rotation {
  std::vector<std::string> to_delete;  // oldest first
  std::size_t kept = 0;
};
// The set's names sorted as text (date order) and trimmed to the newest seven.
Rotation plan_rotation(const std::vector<std::string>& folder_names,
                       const std::optional<std::string>& account_id);

// The payload as JSON text; a value that cannot be written (text that is not UTF-8) is an error,
// never an empty record that would then rotate a good copy away.
Result<std::string> backup_json(const Json& payload, int indent);

// Backup text as read from disk: UTF-8, leading byte-order marks dropped, then JSON.
Result<Json> parse_backup_text(std::string_view bytes);

struct BackupEntry {
  std::string name;
  std::filesystem::path path;
  std::uintmax_t size = 0;
  std::uint64_t modified = 0;  // seconds since 1970 (0 for earlier times)
  std::string kind;            // "backup" (Downloads, Desktop) or "auto" (backups folder)
};
Json to_json(const BackupEntry& entry);

struct BackupPlace {
  std::filesystem::path folder;
  std::string_view prefix;
  std::string_view kind;
};

// The top level of one folder: names with the prefix ending in ".json" (both as written), 1 byte
// to 80 MiB, holding a JSON object whose `sections` is an array. Anything else is skipped.
std::vector<BackupEntry> scan_backup_place(const BackupPlace& place);

// Newest first (ties keep scan order), a repeat of the entry before dropped, at most five.
std::vector<BackupEntry> latest_backups(std::vector<BackupEntry> entries);

// A path handed in by the page is read only when its name is a backup name (any case of
// ".json"), it is a regular file of 1 byte to 80 MiB, and its resolved location (links and ".."
// followed) lies inside one of the resolved places, at any depth. Returns the resolved path.
std::optional<std::filesystem::path> accepted_backup_path(
    const std::filesystem::path& path, const std::vector<std::filesystem::path>& places);

// A regular file (after links) of 1 byte to 80 MiB.
bool has_backup_size(const std::filesystem::path& path);

}  // namespace velora
