// The host's configuration: the backend it points the application at and the page security policy.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velora {

// The deployment the application talks to, and what the page security policy lets it reach.
struct HostConfig {
  std::string backend_url;
  std::string publishable_key;
  std::string oauth_redirect;
  // True when the values came from the environment or the config file: the host then serves
  // its own config.js instead of the built-in one.
  bool overrides_builtin = false;
  // The application's modules one by one instead of the built bundle (tests that import them).
  bool module_entry = false;
  // The outbox page of the host's own local server, shown on the sign-in card; empty otherwise.
  std::string local_outbox;
  // Extra connect-src sources for the speech model's file host.
  std::vector<std::string> model_sources;
};

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// VELORA_BACKEND_URL, VELORA_PUBLISHABLE_KEY, VELORA_OAUTH_REDIRECT each win over the same
// field ("supabaseUrl", "supabaseKey", "oauthRedirect") of the config file in the data root;
// without a backend address from either, the built-in config.js describes the deployment.
// VELORA_MODEL_HOST adds its origin to the model sources built into the program.
// VELORA_MODULE_ENTRY=1 (or "moduleEntry": true in the file) goes into the served config.js.
HostConfig resolve_host_config(const EnvLookup& env, const std::optional<std::string>& config_file,
                               std::string_view builtin_config_js,
                               std::string_view builtin_model_sources);

// True when neither the environment, the config file nor the built-in config.js names a usable
// backend (the built-in one ships without a publishable key): the host then starts its own.
bool needs_local_backend(const HostConfig& config);

// `config` pointed at the host's own velora-server at `url` (no trailing slash).
HostConfig with_local_backend(HostConfig config, const std::string& url,
                              const std::string& publishable_key);

// The config.js served in place of the built-in one.
std::string config_script(const HostConfig& config);

// The policy sent with every built-in file.
std::string content_security_policy(const HostConfig& config);

}  // namespace velora
