// The native dialogs the commands open: save, open and confirmation.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velora::platform {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots; "*" for any file
};

struct SaveDialog {
  std::string title;
  std::string proposed_name;
  std::vector<FileFilter> filters;
};

struct OpenDialog {
  std::string title;
  std::vector<FileFilter> filters;
};

struct ConfirmDialog {
  std::string title;
  std::string text;
  std::string confirm_label;
  std::string cancel_label;
};

// Native dialogs, asked for from command worker threads; each call waits until the dialog
// closes (the dialog itself lives on the main thread). Nothing means cancelled.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual std::optional<std::filesystem::path> choose_save_path(const SaveDialog& dialog) = 0;
  virtual std::optional<std::filesystem::path> choose_open_path(const OpenDialog& dialog) = 0;
  virtual bool confirm(const ConfirmDialog& dialog) = 0;
};

}  // namespace velora::platform
