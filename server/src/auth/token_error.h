// Why an access token was refused; each answer maps it to its own error.
#pragma once

namespace velora {

enum class TokenError {
  Unverifiable,   // not a token of this server: malformed, or its signature does not match
  Expired,        // signed here, but its `exp` has passed
  MissingClaims,  // signed here, but without a subject or the authenticated role
  SessionEnded,   // signed here and not expired, but its session was signed out or revoked
};

}  // namespace velora
