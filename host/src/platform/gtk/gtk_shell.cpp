#include "platform/gtk/gtk_shell.h"

#include <gtk/gtk.h>

#include "app/file_io.h"
#include "platform/gtk/app_scheme.h"
#include "platform/gtk/command_bridge.h"
#include "platform/gtk/gtk_desktop.h"
#include "platform/gtk/gtk_dialogs.h"
#include "platform/gtk/main_window.h"
#include "platform/gtk/web_contexts.h"

namespace velora::platform::gtk {
namespace {

std::optional<std::filesystem::path> trusted_test_certificate(
    const std::optional<std::filesystem::path>& test_folder) {
  if (!test_folder) return std::nullopt;
  auto file = *test_folder / "tls-cert.pem";
  std::error_code ignored;
  return std::filesystem::exists(file, ignored) ? std::optional(file) : std::nullopt;
}

class GtkShell : public Shell {
 public:
  explicit GtkShell(const ShellSetup& setup)
      : setup_(setup),
        desktop_({setup.folders.local_app_data / "print-webview",
                  setup.folders.local_app_data / "oauth-webview"},
                 trusted_test_certificate(setup.test_folder)),
        scheme_(setup.files, setup.config, setup.test_folder) {}

  Dialogs& dialogs() override { return dialogs_; }
  Desktop& desktop() override { return desktop_; }

  // The objects made here live as long as the process: command threads waiting on a dialog
  // when the window closes still hold on to them.
  int run(const MainWindowOptions& options, BridgeHandler handler) override {
    context_ = new_main_web_context(setup_.folders.web_data,
                                    setup_.folders.local_app_data / "webview-cache");
    scheme_.register_on(context_.get());
    desktop_.set_main_context(context_.get());

    bridge_.emplace(std::move(handler),
                    [this] { return window_ ? window_->caller_label() : std::string(); });
    std::optional<TestAnswers> answers;
    if (setup_.test_folder) {
      const auto driver = read_file(*setup_.test_folder / "driver.js");
      answers = TestAnswers{*setup_.test_folder / "answers.json",
                            driver ? std::optional(driver.value()) : std::nullopt,
                            std::filesystem::exists(*setup_.test_folder / "refuse-microphone"),
                            std::filesystem::exists(*setup_.test_folder / "real-microphone")};
    }
    window_.emplace(context_.get(), options, *bridge_, answers);
    gtk_main();
    return 0;
  }

 private:
  ShellSetup setup_;
  GtkDialogs dialogs_;
  GtkDesktop desktop_;
  AppScheme scheme_;
  GObjectPtr<WebKitWebContext> context_;
  std::optional<CommandBridge> bridge_;
  std::optional<MainWindow> window_;
};

}  // namespace

Result<std::unique_ptr<Shell>> create_gtk_shell(int* argc, char*** argv, const ShellSetup& setup) {
  if (!gtk_init_check(argc, argv)) return fail("ekran açılamadı");
  return std::unique_ptr<Shell>(std::make_unique<GtkShell>(setup));
}

}  // namespace velora::platform::gtk
