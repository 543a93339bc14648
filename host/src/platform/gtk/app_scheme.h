// The velora-app URI scheme that serves the built-in pages to the web views.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/config.h"
#include "platform/gresource_files.h"

namespace velora::platform::gtk {

// The built-in pages live at velora-app://app/…; the scheme is secure and CORS-enabled (not
// "local", which would break workers and same-origin fetch).
inline constexpr const char* kAppScheme = "velora-app";
inline constexpr const char* kAppRoot = "velora-app://app/";

// Serves the built-in files from the bundle with their Content-Type and the page security
// policy as real response headers, and config.js from the host's configuration when it
// overrides the built-in one. A test folder, when given, is served under "__test__/".
class AppScheme {
 public:
  AppScheme(const GResourceFiles& files, const HostConfig& config,
            std::optional<std::filesystem::path> test_folder);

  void register_on(WebKitWebContext* context);

 private:
  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  void serve(WebKitURISchemeRequest* request) const;
  GBytes* lookup(const std::string& path) const;

  const GResourceFiles& files_;
  std::string policy_;
  std::optional<std::string> config_script_;
  std::optional<std::filesystem::path> test_folder_;
};

}  // namespace velora::platform::gtk
