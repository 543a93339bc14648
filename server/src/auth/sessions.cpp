#include "auth/sessions.h"

#include <nlohmann/json.hpp>

#include "auth/jwt.h"
#include "auth/user_json.h"
#include "util/crypto.h"
#include "velora/base64.h"
#include "velora/sha256.h"

namespace velora {
namespace {

std::string new_refresh_token() {
  return base64url_encode(random_bytes(24));
}
std::string refresh_hash(std::string_view token) {
  return sha256_hex(token);
}

}  // namespace

Sessions::Sessions(Store& store, std::string secret, std::string issuer)
    : store_(store), secret_(std::move(secret)), issuer_(std::move(issuer)) {}

IssuedSession Sessions::issue(const User& user, const Session& session, std::string refresh_token,
                              Micros now) const {
  int64_t iat = now / kSecond;
  int64_t exp = iat + kAccessLifetime / kSecond;
  nlohmann::json claims = {
      {"iss", issuer_},
      {"sub", user.id},
      {"aud", "authenticated"},
      {"exp", exp},
      {"iat", iat},
      {"email", user.email},
      {"phone", ""},
      {"app_metadata", app_metadata_json(user)},
      {"user_metadata", user_metadata_json(user)},
      {"role", "authenticated"},
      {"aal", "aal1"},
      {"amr", nlohmann::json::array(
                  {{{"method", session.method}, {"timestamp", session.created_at / kSecond}}})},
      {"session_id", session.id},
      {"is_anonymous", false},
  };
  IssuedSession out;
  out.access_token = sign_jwt(claims, secret_);
  out.refresh_token = std::move(refresh_token);
  out.expires_in = exp - iat;
  out.expires_at = exp;
  out.user = user;
  return out;
}

Result<IssuedSession, AuthError> Sessions::start(const User& user, std::string_view method,
                                                 Micros now) {
  Session session{uuid_v4(), user.id, std::string(method), now, now};
  std::string token = new_refresh_token();
  if (!store_.create_session(session, refresh_hash(token))) return fail(store_failure());
  return issue(user, session, std::move(token), now);
}

Result<IssuedSession, AuthError> Sessions::refresh(std::string_view refresh_token, Micros now) {
  if (refresh_token.empty())
    return fail(AuthError{400, "validation_failed", "Refresh Token is required"});
  std::string token = new_refresh_token();
  auto rotated = store_.rotate_refresh_token(refresh_hash(refresh_token), refresh_hash(token), now);
  if (!rotated) return fail(store_failure());
  switch (rotated->outcome) {
    case Rotation::Outcome::NotFound:
      return fail(AuthError{400, "refresh_token_not_found",
                            "Invalid Refresh Token: Refresh Token Not Found"});
    case Rotation::Outcome::Reused:
      return fail(
          AuthError{400, "refresh_token_already_used", "Invalid Refresh Token: Already Used"});
    case Rotation::Outcome::Rotated:
      break;
  }
  const Session& session = *rotated->session;
  auto user = store_.find_user(session.user_id);
  if (!user) return fail(store_failure());
  if (!*user)
    return fail(AuthError{403, "user_not_found", "User from sub claim in JWT does not exist"});
  return issue(**user, session, std::move(token), now);
}

Result<Caller, AuthError> Sessions::authenticate(std::string_view access_token, Micros now) const {
  auto claims = verify_jwt(access_token, secret_, now);
  if (!claims) {
    std::string why = claims.error() == JwtError::Expired ? "token is expired"
                                                          : "unable to parse or verify signature";
    return fail(AuthError{403, "bad_jwt", "invalid JWT: " + why});
  }
  const auto& c = *claims;
  auto text = [&](const char* name) {
    auto it = c.find(name);
    return it != c.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  Caller caller{text("sub"), text("email"), text("session_id")};
  if (caller.user_id.empty() || text("role") != "authenticated")
    return fail(AuthError{403, "bad_jwt", "invalid JWT: missing claims"});
  return caller;
}

}  // namespace velora
