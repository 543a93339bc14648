// The result records of the host commands. Optional fields are left out, never null.
#pragma once

#include <filesystem>
#include <string>

#include "app/json.h"

namespace velora::results {

inline Json ok() {
  return Json{{"ok", true}};
}

inline Json canceled() {
  return Json{{"ok", false}, {"canceled", true}};
}

inline Json error(std::string message) {
  return Json{{"ok", false}, {"error", std::move(message)}};
}

inline Json file_saved(const std::filesystem::path& path) {
  return Json{{"ok", true}, {"filePath", path.string()}};
}

inline constexpr const char* kMainWindowOnly = "Bu işlem yalnızca ana pencereden kullanılabilir.";

}  // namespace velora::results
