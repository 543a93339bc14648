#include "app/data_folders.h"

#include <glib.h>

#include <string>
#include <system_error>

#include "app/identity.h"

namespace velora {
namespace {

std::optional<std::filesystem::path> special_dir(GUserDirectory which) {
  const char* dir = g_get_user_special_dir(which);
  if (dir == nullptr || *dir == '\0') return std::nullopt;
  return std::filesystem::path(dir);
}

std::filesystem::path under(const char* base, std::string_view name) {
  if (base == nullptr || *base == '\0') return std::filesystem::path(name);
  return std::filesystem::path(base) / name;
}

}  // namespace

KnownFolders known_folders_from_environment() {
  const std::string identifier(identity::kIdentifier);
  KnownFolders folders;
  folders.data_root = under(g_get_user_data_dir(), identity::kProductName);
  folders.downloads = special_dir(G_USER_DIRECTORY_DOWNLOAD);
  folders.desktop = special_dir(G_USER_DIRECTORY_DESKTOP);
  folders.local_app_data = under(g_get_user_cache_dir(), identifier);
  // The notes are kept in the web view's storage first, so it must not sit in a cache folder.
  folders.web_data = under(g_get_user_data_dir(), identifier);
  folders.config_root = under(g_get_user_config_dir(), "velora");
  return folders;
}

Result<DataFolders> ensure_data_folders(const std::filesystem::path& data_root) {
  const DataFolders folders{data_root / "data", data_root / "data" / "images",
                            data_root / "backups"};
  for (const auto& folder : {data_root, folders.data, folders.images, folders.backups}) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error && !std::filesystem::is_directory(folder, error)) {
      error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) return fail(folder.string() + ": " + error.message());
  }
  return folders;
}

}  // namespace velora
