// The native dialogs over GTK.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/dialogs.h"

namespace velora::platform::gtk {

// GTK's file chooser (through the desktop portal where there is one) and message dialog,
// without an owner window. Save dialogs open in Documents, open dialogs in Downloads, each in
// the folder of the user's last choice once there is one.
class GtkDialogs : public Dialogs {
 public:
  std::optional<std::filesystem::path> choose_save_path(const SaveDialog& dialog) override;
  std::optional<std::filesystem::path> choose_open_path(const OpenDialog& dialog) override;
  bool confirm(const ConfirmDialog& dialog) override;

 private:
  // Touched on the main thread only.
  std::optional<std::filesystem::path> last_save_folder_;
  std::optional<std::filesystem::path> last_open_folder_;
};

}  // namespace velora::platform::gtk
