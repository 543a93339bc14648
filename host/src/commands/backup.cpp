// export_backup, import_backup, find_backups, open_backups_folder, auto_backup.
#include <glib.h>

#include "app/file_io.h"
#include "commands/args.h"
#include "commands/backup_rules.h"
#include "commands/command_table.h"
#include "commands/results.h"

namespace velora {
namespace {

constexpr const char* kNotABackup = "Bu dosya bir Velora yedeği değil.";
constexpr const char* kUnreadable = "Yedek dosyası okunamadı.";

const platform::FileFilter kBackupFilter{"Velora Yedek", {"json"}};

// Where backups are looked for and accepted from, in scan order.
std::vector<BackupPlace> backup_places(const KnownFolders& folders) {
  std::vector<BackupPlace> places;
  if (folders.downloads) places.push_back({*folders.downloads, kManualPrefix, "backup"});
  if (folders.desktop) places.push_back({*folders.desktop, kManualPrefix, "backup"});
  places.push_back({folders.backups_folder(), kAutoPrefix, "auto"});
  return places;
}

Json export_backup(const Json& args, CommandContext& context) {
  const auto text = backup_json(args::required(args, "payload"), 2);
  if (!text) return results::error(text.error());
  const auto path = context.dialogs.choose_save_path(
      {"Yedek Oluştur", manual_backup_name(context.now()), {kBackupFilter}});
  if (!path) return results::canceled();
  const auto written = write_file(*path, text.value());
  if (!written) return results::error(written.error());
  return results::file_saved(*path);
}

Json read_backup(const std::filesystem::path& path) {
  if (!has_backup_size(path)) return results::error(kUnreadable);
  const auto bytes = read_file(path);
  if (!bytes) return results::error(bytes.error());
  const auto parsed = parse_backup_text(bytes.value());
  if (!parsed) return results::error(parsed.error());
  return Json{{"ok", true}, {"data", parsed.value()}, {"fileName", path.filename().string()}};
}

Json import_backup(const Json& args, CommandContext& context) {
  const auto given = args::optional_string(args, "path");
  if (!given) {
    const auto chosen = context.dialogs.choose_open_path({"Yedekten Geri Yükle", {kBackupFilter}});
    if (!chosen) return results::canceled();
    return read_backup(*chosen);
  }
  std::vector<std::filesystem::path> folders;
  for (const auto& place : backup_places(context.folders)) folders.push_back(place.folder);
  const auto accepted = accepted_backup_path(*given, folders);
  if (!accepted) return results::error(kNotABackup);
  return read_backup(*accepted);
}

Json find_backups(const Json&, CommandContext& context) {
  std::vector<BackupEntry> scanned;
  for (const auto& place : backup_places(context.folders)) {
    auto entries = scan_backup_place(place);
    scanned.insert(scanned.end(), std::make_move_iterator(entries.begin()),
                   std::make_move_iterator(entries.end()));
  }
  Json list = Json::array();
  for (const auto& entry : latest_backups(std::move(scanned))) list.push_back(to_json(entry));
  return Json{{"ok", true}, {"backups", std::move(list)}};
}

Json open_backups_folder(const Json&, CommandContext& context) {
  const auto folders = ensure_data_folders(context.folders.data_root);
  if (!folders) return results::error(folders.error());
  gchar* uri = g_filename_to_uri(folders->backups.c_str(), nullptr, nullptr);
  if (uri == nullptr) return results::error("Geçersiz klasör yolu");
  const std::string address(uri);
  g_free(uri);
  const auto opened = context.desktop.open_with_default_handler(address);
  return opened ? results::ok() : results::error(opened.error());
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  return names;
}

Json auto_backup(const Json& args, CommandContext& context) {
  const Json& payload = args::required(args, "payload");
  const auto folders = ensure_data_folders(context.folders.data_root);
  if (!folders) return results::error(folders.error());
  const auto account_id = usable_account_id(payload);
  const auto path = folders->backups / auto_backup_name(account_id, context.now());
  const auto text = backup_json(payload, -1);
  if (!text) return results::error(text.error());
  const auto written = write_file_atomically(path, text.value());
  if (!written) return results::error(written.error());

  const auto rotation = plan_rotation(names_in(folders->backups), account_id);
  for (const auto& name : rotation.to_delete) {
    std::error_code ignored;  // a copy that cannot be deleted is tried again next time
    std::filesystem::remove(folders->backups / name, ignored);
  }
  return Json{{"ok", true}, {"filePath", path.string()}, {"count", rotation.kept}};
}

}  // namespace

void add_backup_commands(CommandMap& commands) {
  commands.emplace("export_backup", Command{Refusal::Record, export_backup});
  commands.emplace("import_backup", Command{Refusal::Record, import_backup});
  commands.emplace("find_backups", Command{Refusal::BackupList, find_backups});
  commands.emplace("open_backups_folder", Command{Refusal::Record, open_backups_folder});
  commands.emplace("auto_backup", Command{Refusal::Record, auto_backup});
}

}  // namespace velora
