// The page's command channel over a WebKit script message handler with reply.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/shell.h"

namespace velora::platform::gtk {

// Gives the page of one content manager `window.veloraShell.invoke(command, args)`, a promise
// of the command's JSON answer. Messages are handled on a thread pool; answers go back to the
// page from the main thread. Print and sign-in windows get content managers without it.
class CommandBridge {
 public:
  // `caller` names the window for each message (asked on the main thread when it arrives).
  CommandBridge(BridgeHandler handler, std::function<std::string()> caller);
  CommandBridge(const CommandBridge&) = delete;
  CommandBridge& operator=(const CommandBridge&) = delete;

  void attach(WebKitUserContentManager* manager);

 private:
  struct Job;
  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  static void run_job(gpointer job, gpointer self);

  BridgeHandler handler_;
  std::function<std::string()> caller_;
  GThreadPool* pool_ = nullptr;  // lives as long as the process; workers may still be waiting
};

}  // namespace velora::platform::gtk
