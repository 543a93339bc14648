// The native dialogs over GTK.
#pragma once

#include "platform/dialogs.h"

namespace velora::platform::gtk {

// GTK's file chooser (through the desktop portal where there is one) and message dialog,
// without an owner window.
class GtkDialogs : public Dialogs {
 public:
  std::optional<std::filesystem::path> choose_save_path(const SaveDialog& dialog) override;
  std::optional<std::filesystem::path> choose_open_path(const OpenDialog& dialog) override;
  bool confirm(const ConfirmDialog& dialog) override;
};

}  // namespace velora::platform::gtk
