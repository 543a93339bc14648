// Sessions with their refresh tokens (kept as hashes), and the one-time codes that end an OAuth
// sign-in in the PKCE flow.
#pragma once

#include <optional>
#include <string>

#include "storage/value.h"

namespace velora {

struct Session {
  std::string id;
  std::string user_id;
  std::string method;     // how it began: "otp", "oauth", "pkce"
  Micros created_at = 0;  // microseconds since the epoch, as every Micros field
  Micros refreshed_at = 0;
};

// A one-time code handed to the application at the end of an OAuth sign-in (PKCE flow).
struct FlowCode {
  std::string code_hash;
  std::string user_id;
  std::string provider;
  std::string challenge;
  std::string method;  // "s256" or "plain"
  Micros expires_at = 0;
};

struct Rotation {
  enum class Outcome {
    Rotated,  // the new token now stands for the session (or already did: a retry)
    NotFound,
    Reused,      // an exchanged token came back after the retry window: the session is ended
    Superseded,  // a retry within the window whose new token was itself exchanged already
  } outcome = Outcome::NotFound;
  std::optional<Session> session;  // when rotated
};

class SessionStore {
 public:
  virtual ~SessionStore() = default;

  virtual StoreResult<Done> create_session(const Session& session,
                                           const std::string& refresh_hash) = 0;
  virtual StoreResult<std::optional<Session>> find_session(const std::string& id) = 0;
  // Exchanges the token `old_hash` for `new_hash`. The new token is made from the old one, so
  // that two windows of the app refreshing with the same token at once get the same new one:
  // an exchanged token presented again within `retry_window` of its exchange, whose new token
  // is still current, is answered Rotated again; later it ends the session.
  virtual StoreResult<Rotation> rotate_refresh_token(const std::string& old_hash,
                                                     const std::string& new_hash, Micros now,
                                                     Micros retry_window) = 0;
  virtual StoreResult<Done> delete_session(const std::string& id) = 0;
  // Every session of the user, except `keep` when given.
  virtual StoreResult<Done> delete_user_sessions(const std::string& user_id,
                                                 const std::string& keep) = 0;

  // Taking a flow code removes it.
  virtual StoreResult<Done> save_flow_code(const FlowCode& code) = 0;
  virtual StoreResult<std::optional<FlowCode>> take_flow_code(const std::string& code_hash) = 0;
};

}  // namespace velora
