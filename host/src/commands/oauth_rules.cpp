#include "commands/oauth_rules.h"

#include <glib.h>

#include "app/uri.h"
#include "velora/form.h"

namespace velora {
namespace {

constexpr std::string_view kToken = "access_token=";
// The application's own pages, which the sign-in window does not serve.
constexpr std::string_view kAppScheme = "velora-app";

std::optional<RedirectTarget> target_of(std::string_view address) {
  const auto uri = parse_uri(address);
  if (!uri || uri->host.empty()) return std::nullopt;
  gchar* host = g_ascii_strdown(uri->host.c_str(), -1);
  RedirectTarget target{uri->scheme, host, uri->port != -1 ? uri->port : default_port(uri->scheme),
                        uri->path};
  g_free(host);
  return target;
}

bool same_place(const RedirectTarget& a, const RedirectTarget& b) {
  return a.scheme == b.scheme && a.host == b.host && a.port == b.port && a.path == b.path;
}

std::string valid_utf8(std::string_view bytes) {
  gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string result(valid);
  g_free(valid);
  return result;
}

// The value of the first parameter `name` in an "a=b&c=d" text, decoded.
std::optional<std::string> parameter(std::string_view text, std::string_view name) {
  for (const auto& [key, value] : parse_form(text))
    if (key == name) return valid_utf8(value);
  return std::nullopt;
}

std::optional<std::string> error_in(const std::optional<std::string>& part) {
  if (!part) return std::nullopt;
  const auto code = parameter(*part, "error");
  if (!code) return std::nullopt;
  const auto description = parameter(*part, "error_description");
  if (description && !description->empty()) return description;
  return "Google girişi tamamlanamadı (" + *code + ")";
}

}  // namespace

std::optional<RedirectTarget> expected_redirect(std::string_view configured,
                                                std::string_view sign_in_address) {
  if (!configured.empty()) return target_of(configured);
  const auto query_start = sign_in_address.find('?');
  if (query_start == std::string_view::npos) return std::nullopt;
  std::string_view query = sign_in_address.substr(query_start + 1);
  query = query.substr(0, query.find('#'));
  const auto redirect_to = parameter(query, "redirect_to");
  return redirect_to ? target_of(*redirect_to) : std::nullopt;
}

bool is_sign_in_address(std::string_view address) {
  const auto uri = parse_uri(address);
  if (!uri || uri->host.empty()) return false;
  if (address.size() >= 8 && address.starts_with("https://")) return true;
  const bool loopback = uri->host == "127.0.0.1" || uri->host == "localhost" || uri->host == "::1";
  return address.starts_with("http://") && loopback;
}

std::string form_text(std::string_view text) {
  return valid_utf8(form_decode(text));
}

std::optional<std::string> provider_error(const std::optional<std::string>& fragment,
                                          const std::optional<std::string>& query) {
  if (auto message = error_in(fragment)) return message;
  return error_in(query);
}

std::optional<Json> judge_sign_in_navigation(std::string_view address,
                                             const std::optional<RedirectTarget>& redirect) {
  std::optional<std::string> fragment;
  std::optional<std::string> query;
  const auto hash = address.find('#');
  const std::string_view before_hash = address.substr(0, hash);
  if (hash != std::string_view::npos) fragment = std::string(address.substr(hash + 1));
  if (const auto mark = before_hash.find('?'); mark != std::string_view::npos) {
    query = std::string(before_hash.substr(mark + 1));
  }

  const auto uri = parse_uri(address);
  const bool velora_scheme = uri && uri->scheme == "velora";
  const auto target = target_of(address);
  const bool has_token = (fragment && fragment->find(kToken) != std::string::npos) ||
                         (query && query->find(kToken) != std::string::npos);
  const bool at_redirect = redirect && target && same_place(*target, *redirect);
  // Sent back to one of the app's pages anywhere but the redirect: the user left the sign-in, and
  // whatever that address carries is not taken.
  if (uri && uri->scheme == kAppScheme && !(at_redirect && has_token)) {
    return Json{{"ok", false}, {"canceled", true}};
  }
  const bool callback = velora_scheme || (at_redirect && has_token);
  const auto error = provider_error(fragment, query);
  if (!callback && !error) return std::nullopt;

  Json answer;
  answer["ok"] = !error && has_token;
  if (!error && !has_token) answer["canceled"] = true;
  if (fragment) answer["hash"] = *fragment;
  if (query) answer["query"] = *query;
  if (error) answer["error"] = *error;
  return answer;
}

}  // namespace velora
