#include "auth/google_provider.h"

#include <nlohmann/json.hpp>

#include "http/outgoing.h"
#include "util/json_parse.h"
#include "util/text.h"
#include "velora/form.h"

namespace velora {

GoogleProvider::GoogleProvider(GoogleSettings settings) : settings_(std::move(settings)) {}

std::string GoogleProvider::authorize_url(const std::string& state, const std::string& callback_url,
                                          const QueryParams& extra) {
  std::string url = settings_.authorize_endpoint;
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += "client_id=" + percent_encode(settings_.client_id);
  url += "&redirect_uri=" + percent_encode(callback_url);
  url += "&response_type=code&scope=" + percent_encode("openid email profile");
  url += "&state=" + percent_encode(state);
  for (const auto& [name, value] : extra)
    url += "&" + percent_encode(name) + "=" + percent_encode(value);
  return url;
}

Result<ProviderIdentity, std::string> GoogleProvider::exchange(const std::string& code,
                                                               const std::string& callback_url) {
  auto token =
      http_post_form(settings_.token_endpoint, {{"grant_type", "authorization_code"},
                                                {"code", code},
                                                {"redirect_uri", callback_url},
                                                {"client_id", settings_.client_id},
                                                {"client_secret", settings_.client_secret}});
  if (!token) return fail("token endpoint: " + token.error());
  auto token_json = parse_json_bounded(token->body).value_or(nullptr);
  if (token->status != 200 || !token_json.is_object() || !token_json.contains("access_token") ||
      !token_json["access_token"].is_string())
    return fail("token endpoint answered " + std::to_string(token->status));
  auto info = http_get(settings_.userinfo_endpoint, token_json["access_token"].get<std::string>());
  if (!info) return fail("user info endpoint: " + info.error());
  auto j = parse_json_bounded(info->body).value_or(nullptr);
  if (info->status != 200 || !j.is_object())
    return fail("user info endpoint answered " + std::to_string(info->status));
  auto text = [&](const char* name) {
    auto it = j.find(name);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  ProviderIdentity id;
  id.email = text("email");
  auto verified = j.find("email_verified");
  id.email_verified = verified != j.end() && ((verified->is_boolean() && verified->get<bool>()) ||
                                              (verified->is_string() && *verified == "true"));
  id.subject = text("sub");
  id.name = text("name");
  id.picture = text("picture");
  id.issuer = "https://accounts.google.com";
  return id;
}

}  // namespace velora
