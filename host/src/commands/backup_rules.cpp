#include "commands/backup_rules.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "app/file_io.h"
#include "app/text.h"

namespace velora {
namespace {

std::tm utc_fields(SystemTime now) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch());
  const std::time_t t = seconds.count() < 0 ? 0 : static_cast<std::time_t>(seconds.count());
  std::tm fields{};
  gmtime_r(&t, &fields);
  return fields;
}

bool is_date(std::string_view text) {
  if (text.size() != 10) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

std::uint64_t seconds_since_epoch(std::filesystem::file_time_type time) {
  const auto system = std::chrono::file_clock::to_sys(time);
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

// Both paths resolved. Components compare as this file system names them: exactly (a folder
// differing only in letter case is another folder here).
bool lies_inside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  const std::vector<std::filesystem::path> file_parts(file.begin(), file.end());
  const std::vector<std::filesystem::path> folder_parts(folder.begin(), folder.end());
  return file_parts.size() > folder_parts.size() &&
         std::equal(folder_parts.begin(), folder_parts.end(), file_parts.begin());
}

}  // namespace

std::string backup_time_stamp(SystemTime now) {
  const std::tm t = utc_fields(now);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d-%02d-%02d", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return buffer;
}

std::string utc_date(SystemTime now) {
  return backup_time_stamp(now).substr(0, 10);
}

std::string manual_backup_name(SystemTime now) {
  return std::string(kManualPrefix) + backup_time_stamp(now) + ".json";
}

std::optional<std::string> usable_account_id(const Json& payload) {
  if (!payload.is_object()) return std::nullopt;
  const auto it = payload.find("account_uid");
  if (it == payload.end() || !it->is_string()) return std::nullopt;
  const auto& id = it->get_ref<const std::string&>();
  if (id.empty() || id.size() > 64) return std::nullopt;
  const bool plain = std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
  return plain ? std::optional<std::string>(id) : std::nullopt;
}

std::string auto_backup_name(const std::optional<std::string>& account_id, SystemTime now) {
  const std::string middle = account_id ? *account_id + "-" + utc_date(now) : utc_date(now);
  return std::string(kAutoPrefix) + middle + ".json";
}

bool in_auto_backup_set(std::string_view name, const std::optional<std::string>& account_id) {
  constexpr std::string_view kSuffix = ".json";
  if (name.size() < 16 || !name.starts_with(kAutoPrefix) || !name.ends_with(kSuffix)) return false;
  if (!text::is_utf8(name)) return false;
  std::string_view middle = name.substr(kAutoPrefix.size());
  middle.remove_suffix(kSuffix.size());
  if (account_id) {
    const std::string owner = *account_id + "-";
    if (!middle.starts_with(owner)) return false;
    middle.remove_prefix(owner.size());
  }
  return is_date(middle);
}

Rotation plan_rotation(const std::vector<std::string>& folder_names,
                       const std::optional<std::string>& account_id) {
  std::vector<std::string> set;
  std::copy_if(folder_names.begin(), folder_names.end(), std::back_inserter(set),
               [&](const std::string& name) { return in_auto_backup_set(name, account_id); });
  std::sort(set.begin(), set.end());
  Rotation rotation;
  const std::size_t excess = set.size() > kAutoBackupsKept ? set.size() - kAutoBackupsKept : 0;
  rotation.to_delete.assign(set.begin(), set.begin() + static_cast<std::ptrdiff_t>(excess));
  rotation.kept = set.size() - excess;
  return rotation;
}

Result<std::string> backup_json(const Json& payload, int indent) {
  try {
    return payload.dump(indent);
  } catch (const Json::exception& error) {
    return fail(std::string("Yedek JSON olarak yazılamadı: ") + error.what());
  }
}

Result<Json> parse_backup_text(std::string_view bytes) {
  if (!text::is_utf8(bytes)) return fail("Dosya geçerli UTF-8 metni değil");
  try {
    return Json::parse(text::without_leading_bom(bytes));
  } catch (const Json::exception& error) {
    return fail(std::string("Geçersiz yedek dosyası: ") + error.what());
  }
}

Json to_json(const BackupEntry& entry) {
  return Json{{"name", entry.name},
              {"path", entry.path.string()},
              {"size", entry.size},
              {"modified", entry.modified},
              {"kind", entry.kind}};
}

bool has_backup_size(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const auto size = std::filesystem::file_size(path, error);
  return !error && size >= 1 && size <= kMaxBackupBytes;
}

std::vector<BackupEntry> scan_backup_place(const BackupPlace& place) {
  std::vector<BackupEntry> entries;
  std::error_code error;
  std::filesystem::directory_iterator it(place.folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const auto& path = it->path();
    const std::string name = path.filename().string();
    if (!name.starts_with(place.prefix) || !name.ends_with(".json")) continue;
    if (!has_backup_size(path)) continue;
    const auto bytes = read_file(path);
    if (!bytes) continue;
    const auto parsed = parse_backup_text(bytes.value());
    if (!parsed || !parsed->is_object()) continue;
    const auto sections = parsed->find("sections");
    if (sections == parsed->end() || !sections->is_array()) continue;
    std::error_code stat_error;
    const auto modified = std::filesystem::last_write_time(path, stat_error);
    entries.push_back({name, path, bytes->size(), stat_error ? 0 : seconds_since_epoch(modified),
                       std::string(place.kind)});
  }
  return entries;
}

std::vector<BackupEntry> latest_backups(std::vector<BackupEntry> entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.modified > b.modified; });
  std::vector<BackupEntry> latest;
  for (auto& entry : entries) {
    if (!latest.empty() && latest.back().path == entry.path) continue;
    latest.push_back(std::move(entry));
    if (latest.size() == kBackupsListed) break;
  }
  return latest;
}

std::optional<std::filesystem::path> accepted_backup_path(
    const std::filesystem::path& path, const std::vector<std::filesystem::path>& places) {
  const std::string name = path.filename().string();
  if (!text::is_utf8(name) || !text::lower(name).ends_with(".json")) return std::nullopt;
  if (!name.starts_with(kManualPrefix) && !name.starts_with(kAutoPrefix)) return std::nullopt;
  if (!has_backup_size(path)) return std::nullopt;
  std::error_code error;
  const auto resolved = std::filesystem::canonical(path, error);
  if (error) return std::nullopt;
  for (const auto& place : places) {
    const auto folder = std::filesystem::canonical(place, error);
    if (!error && lies_inside(resolved, folder)) return resolved;
  }
  return std::nullopt;
}

}  // namespace velora
