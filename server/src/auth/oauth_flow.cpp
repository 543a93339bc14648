#include "auth/oauth_flow.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "errors/catalogue.h"
#include "util/crypto.h"
#include "util/json_parse.h"
#include "util/text.h"
#include "velora/base64.h"
#include "velora/form.h"
#include "velora/json_text.h"
#include "velora/sha256.h"

namespace velora {
namespace {

// Provider parameters the application may set; everything else the server decides.
bool passes_to_provider(const std::string& name) {
  return name == "prompt" || name == "login_hint" || name == "hd" || name == "access_type" ||
         name == "include_granted_scopes";
}

std::string encode_params(const QueryParams& params) {
  std::string out;
  for (const auto& [name, value] : params) {
    if (!out.empty()) out += '&';
    out += percent_encode(name) + "=" + percent_encode(value);
  }
  return out;
}

}  // namespace

std::string with_query_params(const std::string& url, const QueryParams& params) {
  auto hash = url.find('#');
  std::string base = url.substr(0, hash);
  std::string fragment = hash == std::string::npos ? "" : url.substr(hash);
  base += base.find('?') == std::string::npos ? '?' : '&';
  return base + encode_params(params) + fragment;
}

std::string with_fragment_params(const std::string& url, const QueryParams& params) {
  return url.substr(0, url.find('#')) + "#" + encode_params(params);
}

OAuthFlow::OAuthFlow(UserStore& users, SessionStore& flow_codes, Sessions& sessions,
                     OAuthSettings settings)
    : users_(users), flow_codes_(flow_codes), sessions_(sessions), settings_(std::move(settings)) {}

void OAuthFlow::add_provider(const std::string& name, std::unique_ptr<OAuthProvider> provider) {
  providers_[name] = std::move(provider);
}

std::string OAuthFlow::resolve_redirect(const std::string& requested) const {
  std::string site = settings_.public_url + "/";
  if (requested.empty()) return site;
  if (requested == settings_.public_url || glob_match(settings_.public_url + "/**", requested))
    return requested;
  for (const auto& pattern : settings_.redirect_urls)
    if (glob_match(pattern, requested)) return requested;
  return site;
}

std::string OAuthFlow::sign_state(const State& s, Micros now) const {
  nlohmann::json payload = {{"p", s.provider},
                            {"r", s.redirect_to},
                            {"c", s.challenge},
                            {"m", s.method},
                            {"x", (now + kStateLifetime) / kSecond},
                            {"n", base64url_encode(random_bytes(12))}};
  std::string body = base64url_encode(json_text(payload));
  return body + "." + base64url_encode(hmac_sha256(settings_.secret, "oauth-state\n" + body));
}

std::optional<OAuthFlow::State> OAuthFlow::read_state(const std::string& token, Micros now) const {
  auto dot = token.find('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string body = token.substr(0, dot);
  auto mac = base64url_decode(token.substr(dot + 1));
  if (!mac || !constant_time_equal(*mac, hmac_sha256(settings_.secret, "oauth-state\n" + body)))
    return std::nullopt;
  auto json_text = base64url_decode(body);
  if (!json_text) return std::nullopt;
  auto parsed = parse_json_bounded(*json_text);
  if (!parsed) return std::nullopt;
  nlohmann::json& j = *parsed;
  if (!j.is_object() || !j["x"].is_number() || j["x"].get<int64_t>() * kSecond <= now)
    return std::nullopt;
  auto text = [&](const char* name) {
    return j[name].is_string() ? j[name].get<std::string>() : std::string();
  };
  return State{text("p"), text("r"), text("c"), text("m")};
}

Result<std::string, ApiError> OAuthFlow::authorize(const AuthorizeRequest& request, Micros now) {
  auto provider = providers_.find(request.provider);
  if (provider == providers_.end()) return fail(errors::provider_not_enabled());
  State state{request.provider, resolve_redirect(request.redirect_to), request.code_challenge, ""};
  if (!request.code_challenge.empty()) {
    std::string method = ascii_lower(request.code_challenge_method);
    if (method != "s256" && method != "plain")
      return fail(errors::code_challenge_method_unsupported());
    state.method = method;
  }
  QueryParams extra;
  for (const auto& [name, value] : request.extra)
    if (passes_to_provider(name)) extra.emplace_back(name, value);
  return provider->second->authorize_url(sign_state(state, now), callback_url(), extra);
}

Result<std::string, ApiError> OAuthFlow::callback(const std::string& code,
                                                  const std::string& state_token,
                                                  const std::string& error,
                                                  const std::string& error_description,
                                                  Micros now) {
  auto state = read_state(state_token, now);
  if (!state) return fail(errors::bad_oauth_state());
  bool pkce = !state->challenge.empty();
  auto back_with_error = [&](const std::string& kind, const std::string& description) {
    QueryParams params = {
        {"error", kind}, {"error_code", kind}, {"error_description", description}};
    return pkce ? with_query_params(state->redirect_to, params)
                : with_fragment_params(state->redirect_to, params);
  };
  if (!error.empty())
    return back_with_error(error, error_description.empty() ? error : error_description);
  auto provider = providers_.find(state->provider);
  if (provider == providers_.end() || code.empty())
    return back_with_error("server_error", "The provider did not return a code");
  auto identity = provider->second->exchange(code, callback_url());
  if (!identity) {
    std::fprintf(stderr, "velora-server: %s sign-in failed: %s\n", state->provider.c_str(),
                 identity.error().c_str());
    return back_with_error("server_error", "Unable to exchange external code");
  }
  std::string email = normalize_email(identity->email);
  if (email.empty() || !identity->email_verified)
    return back_with_error("access_denied", "The provider gave no verified email address");
  nlohmann::json metadata = {{"iss", identity->issuer},
                             {"sub", identity->subject},
                             {"provider_id", identity->subject},
                             {"email", email},
                             {"email_verified", true}};
  if (!identity->name.empty()) {
    metadata["full_name"] = identity->name;
    metadata["name"] = identity->name;
  }
  if (!identity->picture.empty()) {
    metadata["avatar_url"] = identity->picture;
    metadata["picture"] = identity->picture;
  }
  auto user = users_.sign_in_user(email, state->provider, json_text(metadata), now);
  if (!user) return back_with_error("server_error", "Database error");
  if (pkce) {
    std::string auth_code = uuid_v4();
    FlowCode flow{sha256_hex(auth_code), user->id,      state->provider,
                  state->challenge,      state->method, now + kCodeLifetime};
    if (!flow_codes_.save_flow_code(flow)) return back_with_error("server_error", "Database error");
    return with_query_params(state->redirect_to, {{"code", auth_code}});
  }
  auto session = sessions_.start(*user, "oauth", now);
  if (!session) return back_with_error("server_error", session.error().message);
  return with_fragment_params(state->redirect_to,
                              {{"access_token", session->access_token},
                               {"expires_at", std::to_string(session->expires_at)},
                               {"expires_in", std::to_string(session->expires_in)},
                               {"refresh_token", session->refresh_token},
                               {"token_type", "bearer"}});
}

Result<IssuedSession, ApiError> OAuthFlow::exchange(const std::string& auth_code,
                                                    const std::string& code_verifier, Micros now) {
  if (auth_code.empty() || code_verifier.empty()) return fail(errors::pkce_fields_required());
  auto flow = flow_codes_.take_flow_code(sha256_hex(auth_code));
  if (!flow) return fail(errors::auth_store_failure());
  if (!*flow) return fail(errors::flow_state_not_found());
  if ((*flow)->expires_at <= now) return fail(errors::flow_state_expired());
  std::string expected =
      (*flow)->method == "s256" ? base64url_encode(sha256(code_verifier)) : code_verifier;
  if (!constant_time_equal(expected, (*flow)->challenge)) return fail(errors::bad_code_verifier());
  auto user = users_.find_user((*flow)->user_id);
  if (!user) return fail(errors::auth_store_failure());
  if (!*user) return fail(errors::user_not_found());
  return sessions_.start(**user, "oauth", now);
}

}  // namespace velora
