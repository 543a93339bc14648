#include "app/config.h"

#include <regex>
#include <sstream>

#include "app/json.h"
#include "app/uri.h"

namespace velora {
namespace {

// Reads `name: "value"` out of the built-in config.js (a plain object literal).
std::string builtin_field(std::string_view script, const std::string& name) {
  const std::regex pattern(name + R"rx(\s*:\s*("(?:[^"\\]|\\.)*"))rx");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(script.begin(), script.end(), match, pattern)) return {};
  const Json value = Json::parse(match[1].str(), nullptr, false);
  return value.is_string() ? value.get<std::string>() : std::string{};
}

std::optional<std::string> file_field(const Json& file, const char* name) {
  if (!file.is_object()) return std::nullopt;
  const auto it = file.find(name);
  if (it == file.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream stream{std::string(text)};
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

}  // namespace

HostConfig resolve_host_config(const EnvLookup& env, const std::optional<std::string>& config_file,
                               std::string_view builtin_config_js,
                               std::string_view builtin_model_sources) {
  const Json file = config_file ? Json::parse(*config_file, nullptr, false) : Json();
  const auto field = [&](const char* env_name, const char* file_name) {
    if (auto value = env(env_name)) return value;
    return file_field(file, file_name);
  };

  HostConfig config;
  const auto backend = field("VELORA_BACKEND_URL", "supabaseUrl");
  if (backend && !backend->empty()) {
    config.overrides_builtin = true;
    config.backend_url = *backend;
    config.publishable_key = field("VELORA_PUBLISHABLE_KEY", "supabaseKey").value_or("");
    config.oauth_redirect = field("VELORA_OAUTH_REDIRECT", "oauthRedirect").value_or("");
    const auto module_entry = env("VELORA_MODULE_ENTRY");
    const auto in_file = file.is_object() ? file.find("moduleEntry") : file.end();
    config.module_entry =
        module_entry ? *module_entry == "1"
                     : in_file != file.end() && in_file->is_boolean() && in_file->get<bool>();
  } else {
    config.backend_url = builtin_field(builtin_config_js, "supabaseUrl");
    config.publishable_key = builtin_field(builtin_config_js, "supabaseKey");
    config.oauth_redirect = builtin_field(builtin_config_js, "oauthRedirect");
  }

  config.model_sources = split_words(builtin_model_sources);
  if (const auto model_host = env("VELORA_MODEL_HOST")) {
    if (const auto uri = parse_uri(*model_host)) {
      if (const auto origin = web_origin(*uri)) config.model_sources.push_back(*origin);
    }
  }
  return config;
}

bool needs_local_backend(const HostConfig& config) {
  return !config.overrides_builtin && config.publishable_key.empty();
}

HostConfig with_local_backend(HostConfig config, const std::string& url,
                              const std::string& publishable_key) {
  config.overrides_builtin = true;
  config.backend_url = url;
  config.publishable_key = publishable_key;
  config.oauth_redirect.clear();
  config.local_outbox = url + "/_dev/mail";
  return config;
}

std::string config_script(const HostConfig& config) {
  const auto literal = [](const std::string& value) { return Json(value).dump(); };
  return "// Served by the desktop host from its configuration.\n"
         "window.VELORA_CONFIG = {\n"
         "  supabaseUrl: " +
         literal(config.backend_url) +
         ",\n"
         "  supabaseKey: " +
         literal(config.publishable_key) +
         ",\n"
         "  oauthRedirect: " +
         literal(config.oauth_redirect) + ",\n" +
         (config.local_outbox.empty() ? ""
                                      : "  localOutbox: " + literal(config.local_outbox) + ",\n") +
         (config.module_entry ? "  moduleEntry: true,\n" : "") + "};\n";
}

std::string content_security_policy(const HostConfig& config) {
  std::string connect = "'self'";
  if (const auto uri = parse_uri(config.backend_url)) {
    if (const auto origin = web_origin(*uri)) {
      // The backend's realtime channel uses the WebSocket origin of the same host.
      const bool secure = uri->scheme == "https";
      const std::string socket = (secure ? "wss" : "ws") + origin->substr(origin->find("://"));
      connect += " " + *origin + " " + socket;
    }
  }
  for (const auto& source : config.model_sources) connect += " " + source;

  return "default-src 'self'; "
         "script-src 'self' 'wasm-unsafe-eval' 'unsafe-eval' blob:; "
         "style-src 'self' 'unsafe-inline'; "
         "img-src 'self' data: blob:; "
         "font-src 'self' data:; "
         "media-src 'self' blob: data:; "
         "worker-src 'self' blob:; "
         "connect-src " +
         connect +
         "; "
         "frame-src 'self' blob:; "
         "object-src 'none'; "
         "base-uri 'self'; "
         "form-action 'self'";
}

}  // namespace velora
