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
  enum class Outcome { Rotated, NotFound, Reused } outcome = Outcome::NotFound;
  std::optional<Session> session;  // when rotated
};

class SessionStore {
 public:
  virtual ~SessionStore() = default;

  virtual StoreResult<Done> create_session(const Session& session,
                                           const std::string& refresh_hash) = 0;
  virtual StoreResult<std::optional<Session>> find_session(const std::string& id) = 0;
  virtual StoreResult<Rotation> rotate_refresh_token(const std::string& old_hash,
                                                     const std::string& new_hash, Micros now) = 0;
  virtual StoreResult<Done> delete_session(const std::string& id) = 0;
  // Every session of the user, except `keep` when given.
  virtual StoreResult<Done> delete_user_sessions(const std::string& user_id,
                                                 const std::string& keep) = 0;

  // Taking a flow code removes it.
  virtual StoreResult<Done> save_flow_code(const FlowCode& code) = 0;
  virtual StoreResult<std::optional<FlowCode>> take_flow_code(const std::string& code_hash) = 0;
};

}  // namespace velora
