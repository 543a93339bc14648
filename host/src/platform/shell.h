// The desktop shell interface: windows, the event loop and the page's command channel.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "app/window_state.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"

namespace velora::platform {

// What the page's promise gets: the answer as JSON text, or a rejection message.
struct BridgeReply {
  std::string json;
  std::string rejection;
};

// Called on a worker thread for each message the page sends through `veloraShell.invoke`;
// `caller` is the label of the window whose page sent it.
using BridgeHandler =
    std::function<BridgeReply(std::string_view caller, const std::string& message)>;

struct MainWindowOptions {
  WindowState state;  // as loaded at start
  std::filesystem::path state_file;
  std::string start_page;  // path inside the built-in files
};

// The desktop shell: windows, web views and the event loop. One implementation per platform;
// nothing above this interface knows which one runs.
class Shell {
 public:
  virtual ~Shell() = default;
  virtual Dialogs& dialogs() = 0;
  virtual Desktop& desktop() = 0;
  // Opens the main window and runs the event loop until it is closed; returns the exit code.
  virtual int run(const MainWindowOptions& window, BridgeHandler handler) = 0;
};

}  // namespace velora::platform
