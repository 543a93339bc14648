// The desktop services over GIO and WebKitGTK.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <list>
#include <memory>
#include <optional>

#include "platform/desktop.h"
#include "platform/gtk/glib_handles.h"
#include "platform/gtk/print_job.h"
#include "platform/gtk/sign_in_window.h"

namespace velora::platform::gtk {

// Asks the desktop's default handler to open the address (main thread; never a shell).
void launch_default_handler(const std::string& address, std::function<void(Status)> finish);

struct DesktopFolders {
  std::filesystem::path print_data;    // "print-webview" in the local application data
  std::filesystem::path sign_in_data;  // "oauth-webview" in the local application data
};

class GtkDesktop : public Desktop {
 public:
  // `trusted_certificate` (tests only) is a PEM file accepted for 127.0.0.1 in sign-in windows.
  GtkDesktop(DesktopFolders folders, std::optional<std::filesystem::path> trusted_certificate);
  ~GtkDesktop() override;

  // The web context of the main window, for the memory lever (set before the loop runs).
  void set_main_context(WebKitWebContext* context) { main_context_ = context; }

  Status open_with_default_handler(const std::string& address) override;
  Status print_to_pdf(const std::string& document, const std::filesystem::path& output) override;
  SignInOutcome sign_in(const std::string& address, NavigationJudge judge) override;
  void set_memory_level(bool low) override;

 private:
  WebKitWebContext* print_context();
  WebKitWebContext* sign_in_context();
  // Destroys a finished print job or sign-in window once the current signal emission is over.
  template <typename T>
  void dispose_later(std::list<std::unique_ptr<T>>& owners, std::unique_ptr<T>* slot);

  DesktopFolders folders_;
  std::optional<std::filesystem::path> trusted_certificate_;
  WebKitWebContext* main_context_ = nullptr;
  GObjectPtr<WebKitWebContext> print_context_;
  GObjectPtr<WebKitWebContext> sign_in_context_;
  std::list<std::unique_ptr<PrintJob>> print_jobs_;
  std::list<std::unique_ptr<SignInWindow>> sign_in_windows_;
};

}  // namespace velora::platform::gtk
