#include "auth/sessions.h"

#include <nlohmann/json.hpp>

#include "auth/jwt.h"
#include "auth/user_json.h"
#include "errors/catalogue.h"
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
// The token that replaces `parent`: the same for every exchange of the same parent, and not
// computable without the signing secret.
std::string child_refresh_token(const std::string& secret, std::string_view parent) {
  return base64url_encode(hmac_sha256(secret, "refresh-token\n" + std::string(parent)))
      .substr(0, 32);
}

}  // namespace

Sessions::Sessions(SessionStore& sessions, UserStore& users, std::string secret, std::string issuer)
    : sessions_(sessions), users_(users), secret_(std::move(secret)), issuer_(std::move(issuer)) {}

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

Result<IssuedSession, ApiError> Sessions::start(const User& user, std::string_view method,
                                                Micros now) {
  Session session{uuid_v4(), user.id, std::string(method), now, now};
  std::string token = new_refresh_token();
  if (!sessions_.create_session(session, refresh_hash(token)))
    return fail(errors::auth_store_failure());
  return issue(user, session, std::move(token), now);
}

Result<IssuedSession, ApiError> Sessions::refresh(std::string_view refresh_token, Micros now) {
  if (refresh_token.empty()) return fail(errors::refresh_token_required());
  std::string token = child_refresh_token(secret_, refresh_token);
  auto rotated = sessions_.rotate_refresh_token(refresh_hash(refresh_token), refresh_hash(token),
                                                now, kRefreshRetryWindow);
  if (!rotated) return fail(errors::auth_store_failure());
  switch (rotated->outcome) {
    case Rotation::Outcome::NotFound:
      return fail(errors::refresh_token_not_found());
    case Rotation::Outcome::Reused:
    case Rotation::Outcome::Superseded:
      return fail(errors::refresh_token_already_used());
    case Rotation::Outcome::Rotated:
      break;
  }
  const Session& session = *rotated->session;
  auto user = users_.find_user(session.user_id);
  if (!user) return fail(errors::auth_store_failure());
  if (!*user) return fail(errors::token_user_not_found());
  return issue(**user, session, std::move(token), now);
}

Result<Caller, TokenError> Sessions::authenticate(std::string_view access_token, Micros now) const {
  auto claims = verify_jwt(access_token, secret_, now);
  if (!claims)
    return fail(claims.error() == JwtError::Expired ? TokenError::Expired
                                                    : TokenError::Unverifiable);
  const auto& c = *claims;
  auto text = [&](const char* name) {
    auto it = c.find(name);
    return it != c.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  Caller caller{text("sub"), text("email"), text("session_id")};
  if (caller.user_id.empty() || text("role") != "authenticated")
    return fail(TokenError::MissingClaims);
  return caller;
}

}  // namespace velora
