#include "auth/auth_api.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "auth/user_json.h"
#include "velora/form.h"
#include "velora/json_text.h"

namespace velora {
namespace {

Reply error_reply(const AuthError& e) {
  return Reply{e.status, auth_error_json(e)};
}

Reply json_reply(const nlohmann::json& body) {
  return Reply{200, json_text(body)};
}

Reply redirect(const std::string& location) {
  Reply r{302, "", "text/plain; charset=utf-8", {{"Location", location}}};
  return r;
}

std::string param(const QueryParams& params, std::string_view name) {
  for (const auto& [k, v] : params)
    if (k == name) return v;
  return {};
}

Result<nlohmann::json, AuthError> json_body(std::string_view body) {
  auto j = nlohmann::json::parse(body, nullptr, false);
  if (!j.is_object())
    return fail(AuthError{400, "bad_json", "Could not parse request body as JSON"});
  return j;
}

std::string text_field(const nlohmann::json& j, const char* name) {
  auto it = j.find(name);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string auth_error_json(const AuthError& e) {
  return json_text(
      nlohmann::json{{"code", e.status}, {"error_code", e.error_code}, {"msg", e.message}});
}

Reply AuthApi::handle(const AuthRequest& r, Micros now) {
  const std::string& m = r.method;
  if (r.path == "/otp" && m == "POST") return otp(r, now);
  if (r.path == "/verify" && m == "POST") return verify(r, now);
  if (r.path == "/token" && m == "POST") return token(r, now);
  if (r.path == "/user" && (m == "GET" || m == "HEAD")) return user(r, now);
  if (r.path == "/logout" && m == "POST") return logout(r, now);
  if (r.path == "/authorize" && (m == "GET" || m == "HEAD")) return authorize(r, now);
  if (r.path == "/callback" && (m == "GET" || m == "HEAD")) return callback(r, now);
  return error_reply({404, "not_found", "Not found"});
}

Reply AuthApi::otp(const AuthRequest& r, Micros now) {
  auto body = json_body(r.body);
  if (!body) return error_reply(body.error());
  std::string email = text_field(*body, "email");
  if (email.empty()) {
    if (body->contains("phone"))
      return error_reply({400, "phone_provider_disabled", "Unsupported phone provider"});
    return error_reply({400, "validation_failed", "An email address is required"});
  }
  bool create_user = true;
  if (auto it = body->find("create_user"); it != body->end() && it->is_boolean())
    create_user = it->get<bool>();
  auto sent = codes_.request(email, create_user, now);
  if (!sent) return error_reply(sent.error());
  return json_reply(nlohmann::json::object());
}

Reply AuthApi::verify(const AuthRequest& r, Micros now) {
  auto body = json_body(r.body);
  if (!body) return error_reply(body.error());
  std::string type = text_field(*body, "type");
  if (type != "email" && type != "magiclink")
    return error_reply({400, "validation_failed", "Unsupported verification type"});
  std::string email = text_field(*body, "email");
  std::string code = text_field(*body, "token");
  if (email.empty() || code.empty())
    return error_reply({400, "validation_failed", "Verify requires an email and a token"});
  auto session = codes_.verify(email, code, now);
  if (!session) return error_reply(session.error());
  return json_reply(session_json(*session));
}

Reply AuthApi::token(const AuthRequest& r, Micros now) {
  auto body = json_body(r.body);
  if (!body) return error_reply(body.error());
  std::string grant = param(r.query, "grant_type");
  Result<IssuedSession, AuthError> session =
      grant == "refresh_token" ? sessions_.refresh(text_field(*body, "refresh_token"), now)
      : grant == "pkce"
          ? oauth_.exchange(text_field(*body, "auth_code"), text_field(*body, "code_verifier"), now)
          : Result<IssuedSession, AuthError>(
                fail(AuthError{400, "validation_failed", "unsupported_grant_type"}));
  if (!session) return error_reply(session.error());
  return json_reply(session_json(*session));
}

Result<Caller, AuthError> AuthApi::signed_in_caller(const AuthRequest& r, Micros now) {
  if (r.bearer.empty() || std::count(r.bearer.begin(), r.bearer.end(), '.') != 2)
    return fail(AuthError{401, "no_authorization", "This endpoint requires a valid Bearer token"});
  auto caller = sessions_.authenticate(r.bearer, now);
  if (!caller) return fail(caller.error());
  auto session = store_.find_session(caller->session_id);
  if (!session) return fail(store_failure());
  if (!*session)
    return fail(
        AuthError{403, "session_not_found", "Session from session_id claim in JWT does not exist"});
  return caller;
}

Reply AuthApi::user(const AuthRequest& r, Micros now) {
  auto caller = signed_in_caller(r, now);
  if (!caller) return error_reply(caller.error());
  auto found = store_.find_user(caller->user_id);
  if (!found) return error_reply(store_failure());
  if (!*found)
    return error_reply({403, "user_not_found", "User from sub claim in JWT does not exist"});
  return json_reply(user_json(**found));
}

Reply AuthApi::logout(const AuthRequest& r, Micros now) {
  std::string scope = param(r.query, "scope");
  if (scope.empty()) scope = "global";
  if (scope != "global" && scope != "local" && scope != "others")
    return error_reply({400, "validation_failed", "Unsupported logout scope"});
  auto caller = signed_in_caller(r, now);
  if (!caller) return error_reply(caller.error());
  auto done = scope == "local"    ? store_.delete_session(caller->session_id)
              : scope == "others" ? store_.delete_user_sessions(caller->user_id, caller->session_id)
                                  : store_.delete_user_sessions(caller->user_id, "");
  if (!done) return error_reply(store_failure());
  return Reply{204, "", "", {}};
}

Reply AuthApi::authorize(const AuthRequest& r, Micros now) {
  AuthorizeRequest request{param(r.query, "provider"), param(r.query, "redirect_to"),
                           param(r.query, "code_challenge"),
                           param(r.query, "code_challenge_method"), r.query};
  auto url = oauth_.authorize(request, now);
  if (!url) return error_reply(url.error());
  return redirect(*url);
}

Reply AuthApi::callback(const AuthRequest& r, Micros now) {
  auto url = oauth_.callback(param(r.query, "code"), param(r.query, "state"),
                             param(r.query, "error"), param(r.query, "error_description"), now);
  if (!url) return error_reply(url.error());
  return redirect(*url);
}

}  // namespace velora
