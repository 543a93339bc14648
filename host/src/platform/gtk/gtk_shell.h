// The desktop shell over GTK and WebKitGTK.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "app/config.h"
#include "app/data_folders.h"
#include "platform/gresource_files.h"
#include "platform/shell.h"
#include "velora/result.h"

namespace velora::platform::gtk {

struct ShellSetup {
  KnownFolders folders;
  HostConfig config;
  const GResourceFiles& files;
  // Test mode: the folder served under "__test__/", where the page's answers are written and
  // whose "tls-cert.pem" (when present) is trusted for 127.0.0.1 in sign-in windows.
  std::optional<std::filesystem::path> test_folder;
};

// Initialises GTK; fails without a display.
Result<std::unique_ptr<Shell>> create_gtk_shell(int* argc, char*** argv, const ShellSetup& setup);

}  // namespace velora::platform::gtk
