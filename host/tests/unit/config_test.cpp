#include "app/config.h"

#include <gtest/gtest.h>

#include <map>

namespace velora {
namespace {

constexpr const char* kBuiltin = R"js(// built in
window.VELORA_CONFIG = {
  supabaseUrl: "https://project.backend.example",
  supabaseKey: "sb_publishable_builtin",
  oauthRedirect: "https://velora.example/app/",
};
)js";

EnvLookup env_of(std::map<std::string, std::string> values) {
  return [values](const char* name) -> std::optional<std::string> {
    const auto it = values.find(name);
    return it == values.end() ? std::nullopt : std::optional(it->second);
  };
}

TEST(Config, BuiltInConfigurationIsTheFallback) {
  const auto config =
      resolve_host_config(env_of({}), std::nullopt, kBuiltin, "https://models.example");
  EXPECT_FALSE(config.overrides_builtin);
  EXPECT_EQ(config.backend_url, "https://project.backend.example");
  EXPECT_EQ(config.oauth_redirect, "https://velora.example/app/");
  EXPECT_EQ(content_security_policy(config).find(
                "connect-src 'self' https://project.backend.example "
                "wss://project.backend.example https://models.example;") != std::string::npos,
            true);
}

TEST(Config, EnvironmentWinsOverTheConfigFile) {
  const std::string file =
      R"({"supabaseUrl":"https://file.example","supabaseKey":"file-key","oauthRedirect":"velora://cb"})";
  const auto from_file = resolve_host_config(env_of({}), file, kBuiltin, "");
  EXPECT_TRUE(from_file.overrides_builtin);
  EXPECT_EQ(from_file.publishable_key, "file-key");
  EXPECT_EQ(from_file.oauth_redirect, "velora://cb");

  const auto from_env =
      resolve_host_config(env_of({{"VELORA_BACKEND_URL", "http://127.0.0.1:8792"},
                                  {"VELORA_PUBLISHABLE_KEY", "k\"1"},
                                  {"VELORA_MODEL_HOST", "http://127.0.0.1:9000/models/"}}),
                          file, kBuiltin, "https://models.example");
  EXPECT_EQ(from_env.backend_url, "http://127.0.0.1:8792");
  EXPECT_EQ(from_env.publishable_key, "k\"1");
  EXPECT_EQ(from_env.oauth_redirect, "velora://cb");
  EXPECT_EQ(config_script(from_env),
            "// Served by the desktop host from its configuration.\n"
            "window.VELORA_CONFIG = {\n"
            "  supabaseUrl: \"http://127.0.0.1:8792\",\n"
            "  supabaseKey: \"k\\\"1\",\n"
            "  oauthRedirect: \"velora://cb\",\n};\n");
  EXPECT_NE(
      content_security_policy(from_env).find(
          "connect-src 'self' http://127.0.0.1:8792 ws://127.0.0.1:8792 https://models.example "
          "http://127.0.0.1:9000;"),
      std::string::npos);
}

TEST(Config, ModuleEntryComesFromTheEnvironmentOrTheFile) {
  const std::string file = R"({"supabaseUrl":"https://file.example","moduleEntry":true})";
  const auto line = [](const HostConfig& config) {
    return config_script(config).find("  moduleEntry: true,\n") != std::string::npos;
  };
  EXPECT_TRUE(line(resolve_host_config(env_of({}), file, kBuiltin, "")));
  EXPECT_FALSE(
      line(resolve_host_config(env_of({{"VELORA_MODULE_ENTRY", "0"}}), file, kBuiltin, "")));
  EXPECT_TRUE(line(resolve_host_config(
      env_of({{"VELORA_BACKEND_URL", "http://127.0.0.1:8792"}, {"VELORA_MODULE_ENTRY", "1"}}),
      std::nullopt, kBuiltin, "")));
  EXPECT_FALSE(line(resolve_host_config(env_of({{"VELORA_BACKEND_URL", "http://127.0.0.1:8792"}}),
                                        R"({"moduleEntry":"yes"})", kBuiltin, "")));
}

TEST(Config, PolicyNeverCarriesAnUnusableBackendAddress) {
  const auto config = resolve_host_config(env_of({{"VELORA_BACKEND_URL", "javascript:alert(1)"}}),
                                          std::nullopt, kBuiltin, "");
  EXPECT_NE(content_security_policy(config).find("connect-src 'self'; frame-src"),
            std::string::npos);
  const auto ipv6 = resolve_host_config(env_of({{"VELORA_BACKEND_URL", "http://[::1]:8787/"}}),
                                        std::nullopt, "", "");
  EXPECT_NE(content_security_policy(ipv6).find("http://[::1]:8787 ws://[::1]:8787"),
            std::string::npos);
}

TEST(Config, OnlyAnUnconfiguredHostStartsItsOwnBackend) {
  constexpr const char* kShipped = R"js(window.VELORA_CONFIG = {
  supabaseUrl: "http://127.0.0.1:8787",
  supabaseKey: "",
  oauthRedirect: "",
};)js";
  const std::string file = R"({"supabaseUrl":"https://file.example","supabaseKey":"k"})";
  struct Case {
    std::map<std::string, std::string> env;
    std::optional<std::string> file;
    const char* builtin;
    bool local;
  } cases[] = {
      {{}, std::nullopt, kShipped, true},
      {{}, std::nullopt, "", true},
      {{}, R"({"supabaseUrl":""})", kShipped, true},
      {{}, std::nullopt, kBuiltin, false},
      {{}, file, kShipped, false},
      {{{"VELORA_BACKEND_URL", "http://127.0.0.1:9"}}, std::nullopt, kShipped, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(needs_local_backend(resolve_host_config(env_of(c.env), c.file, c.builtin, "")),
              c.local)
        << c.file.value_or("") << " " << c.builtin;
  }
}

TEST(Config, TheLocalBackendBringsItsOutboxPage) {
  const auto config = with_local_backend(
      resolve_host_config(env_of({}), std::nullopt, kBuiltin, "https://models.example"),
      "http://127.0.0.1:40123", "sb_publishable_local");
  EXPECT_FALSE(needs_local_backend(config));
  EXPECT_EQ(config_script(config),
            "// Served by the desktop host from its configuration.\n"
            "window.VELORA_CONFIG = {\n"
            "  supabaseUrl: \"http://127.0.0.1:40123\",\n"
            "  supabaseKey: \"sb_publishable_local\",\n"
            "  oauthRedirect: \"\",\n"
            "  localOutbox: \"http://127.0.0.1:40123/_dev/mail\",\n};\n");
  EXPECT_NE(content_security_policy(config).find(
                "connect-src 'self' http://127.0.0.1:40123 ws://127.0.0.1:40123 "
                "https://models.example;"),
            std::string::npos);
}

}  // namespace
}  // namespace velora
