// Sessions: a one-hour access token (HS256) and a refresh token that is rotated on every use.
// An exchanged refresh token presented again ends its session.
#pragma once

#include <string>
#include <string_view>

#include "auth/token_error.h"
#include "errors/api_error.h"
#include "storage/session_store.h"
#include "storage/user_store.h"

namespace velora {

struct IssuedSession {
  std::string access_token;
  std::string refresh_token;
  int64_t expires_in = 0;  // seconds
  int64_t expires_at = 0;  // seconds since the epoch
  User user;
};

// Who sent a request, from a verified access token.
struct Caller {
  std::string user_id;
  std::string email;
  std::string session_id;
};

class Sessions {
 public:
  static constexpr Micros kAccessLifetime = 3600 * kSecond;  // microseconds: one hour
  // A refresh token presented again this soon after its exchange gets the same new session
  // (two windows of the app refreshing together); later it ends the session.
  static constexpr Micros kRefreshRetryWindow = 10 * kSecond;

  Sessions(SessionStore& sessions, UserStore& users, std::string secret, std::string issuer);

  // `method` names how the user proved who they are ("otp", "oauth").
  Result<IssuedSession, ApiError> start(const User& user, std::string_view method, Micros now);
  Result<IssuedSession, ApiError> refresh(std::string_view refresh_token, Micros now);
  // Signature and expiry only; the REST tables trust a valid access token until it expires.
  Result<Caller, TokenError> authenticate(std::string_view access_token, Micros now) const;

 private:
  IssuedSession issue(const User& user, const Session& session, std::string refresh_token,
                      Micros now) const;

  SessionStore& sessions_;
  UserStore& users_;
  std::string secret_;
  std::string issuer_;
};

}  // namespace velora
