#include "auth/auth_api.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "auth/user_json.h"
#include "errors/catalogue.h"
#include "util/json_parse.h"
#include "velora/form.h"
#include "velora/json_text.h"

namespace velora {
namespace {

Reply error_reply(const ApiError& e) {
  return Reply{e.status, error_json(e)};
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

Result<nlohmann::json, ApiError> json_body(std::string_view body) {
  auto j = parse_json_bounded(body);
  if (!j || !j->is_object()) return fail(errors::bad_json());
  return std::move(*j);
}

std::string text_field(const nlohmann::json& j, const char* name) {
  auto it = j.find(name);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Reply AuthApi::handle(const AuthRequest& r, Micros now) {
  const std::string& m = r.method;
  if (r.path == "/otp" && m == "POST") return otp(r, now);
  if (r.path == "/verify" && m == "POST") return verify(r, now);
  if (r.path == "/token" && m == "POST") return token(r, now);
  if (r.path == "/user" && (m == "GET" || m == "HEAD")) return user(r, now);
  if (r.path == "/logout" && m == "POST") return logout(r, now);
  if (r.path == "/authorize" && (m == "GET" || m == "HEAD")) return authorize(r, now);
  if (r.path == "/callback" && (m == "GET" || m == "HEAD")) return callback(r, now);
  return error_reply(errors::auth_route_not_found());
}

Reply AuthApi::otp(const AuthRequest& r, Micros now) {
  auto body = json_body(r.body);
  if (!body) return error_reply(body.error());
  std::string email = text_field(*body, "email");
  if (email.empty()) {
    if (body->contains("phone")) return error_reply(errors::phone_provider_disabled());
    return error_reply(errors::email_required());
  }
  bool create_user = true;
  if (auto it = body->find("create_user"); it != body->end() && it->is_boolean())
    create_user = it->get<bool>();
  auto sent = codes_.request(email, create_user, r.client, now);
  if (!sent) return error_reply(sent.error());
  return json_reply(nlohmann::json::object());
}

Reply AuthApi::verify(const AuthRequest& r, Micros now) {
  auto body = json_body(r.body);
  if (!body) return error_reply(body.error());
  std::string type = text_field(*body, "type");
  if (type != "email" && type != "magiclink")
    return error_reply(errors::unsupported_verification_type());
  std::string email = text_field(*body, "email");
  std::string code = text_field(*body, "token");
  if (email.empty() || code.empty()) return error_reply(errors::verify_fields_required());
  auto session = codes_.verify(email, code, now);
  if (!session) return error_reply(session.error());
  return json_reply(session_json(*session));
}

Reply AuthApi::token(const AuthRequest& r, Micros now) {
  auto body = json_body(r.body);
  if (!body) return error_reply(body.error());
  std::string grant = param(r.query, "grant_type");
  Result<IssuedSession, ApiError> session =
      grant == "refresh_token" ? sessions_.refresh(text_field(*body, "refresh_token"), now)
      : grant == "pkce"
          ? oauth_.exchange(text_field(*body, "auth_code"), text_field(*body, "code_verifier"), now)
          : Result<IssuedSession, ApiError>(fail(errors::unsupported_grant_type()));
  if (!session) return error_reply(session.error());
  return json_reply(session_json(*session));
}

Result<Caller, ApiError> AuthApi::signed_in_caller(const AuthRequest& r, Micros now) {
  if (r.bearer.empty() || std::count(r.bearer.begin(), r.bearer.end(), '.') != 2)
    return fail(errors::no_authorization());
  auto caller = sessions_.authenticate(r.bearer, now);
  if (!caller) return fail(errors::bad_jwt(caller.error()));
  auto session = session_store_.find_session(caller->session_id);
  if (!session) return fail(errors::auth_store_failure());
  if (!*session) return fail(errors::session_not_found());
  return *caller;
}

Reply AuthApi::user(const AuthRequest& r, Micros now) {
  auto caller = signed_in_caller(r, now);
  if (!caller) return error_reply(caller.error());
  auto found = users_.find_user(caller->user_id);
  if (!found) return error_reply(errors::auth_store_failure());
  if (!*found) return error_reply(errors::token_user_not_found());
  return json_reply(user_json(**found));
}

Reply AuthApi::logout(const AuthRequest& r, Micros now) {
  std::string scope = param(r.query, "scope");
  if (scope.empty()) scope = "global";
  if (scope != "global" && scope != "local" && scope != "others")
    return error_reply(errors::unsupported_logout_scope());
  auto caller = signed_in_caller(r, now);
  if (!caller) return error_reply(caller.error());
  auto done = scope == "local" ? session_store_.delete_session(caller->session_id)
              : scope == "others"
                  ? session_store_.delete_user_sessions(caller->user_id, caller->session_id)
                  : session_store_.delete_user_sessions(caller->user_id, "");
  if (!done) return error_reply(errors::auth_store_failure());
  if (scope == "local")
    session_check_.ended(caller->session_id, now);
  else
    session_check_.user_signed_out(caller->user_id, scope == "others" ? caller->session_id : "",
                                   now);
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
