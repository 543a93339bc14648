// The folders the host reads and writes, resolved from the XDG user directories.
#pragma once

#include <filesystem>
#include <optional>

#include "velora/result.h"

namespace velora {

// The folders the host works with, resolved once at start (XDG equivalents of the Windows
// known folders) and handed to everything that needs them, so tests can point them anywhere.
struct KnownFolders {
  std::filesystem::path data_root;  // "Velora" in the user's data folder
  std::optional<std::filesystem::path> downloads;
  std::optional<std::filesystem::path> desktop;
  std::filesystem::path local_app_data;  // per-identifier folder for the web views' own data
  std::filesystem::path web_data;        // the main web view's storage (notes live there)
  std::filesystem::path config_root;     // "velora" in the user's configuration folder

  std::filesystem::path window_state_file() const { return data_root / "window-state.json"; }
  std::filesystem::path legacy_folder() const { return data_root / "data"; }
  std::filesystem::path backups_folder() const { return data_root / "backups"; }
  std::filesystem::path config_file() const { return config_root / "config.json"; }
  // The host's own velora-server keeps its database, keys and outbox here.
  std::filesystem::path local_server_data() const { return data_root / "server"; }
};

KnownFolders known_folders_from_environment();

struct DataFolders {
  std::filesystem::path data;
  std::filesystem::path images;
  std::filesystem::path backups;
};

// Creates the data root, "data", "data/images" and "backups" in that order; the first folder
// that cannot be created gives "path: system error" and the rest are not attempted.
Result<DataFolders> ensure_data_folders(const std::filesystem::path& data_root);

}  // namespace velora
