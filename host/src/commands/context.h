// What every host command is given to work with.
#pragma once

#include <chrono>
#include <functional>

#include "app/builtin_files.h"
#include "app/config.h"
#include "app/data_folders.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"

namespace velora {

// Everything a command may use; built once at start and shared by all worker threads (the
// members are read-only or safe to call from any thread).
struct CommandContext {
  KnownFolders folders;
  HostConfig config;
  platform::Dialogs& dialogs;
  platform::Desktop& desktop;
  const BuiltinFiles& builtin_files;
  std::function<std::chrono::system_clock::time_point()> now = std::chrono::system_clock::now;
};

}  // namespace velora
