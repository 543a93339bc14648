// Whether the session an access token names still stands. A session ends by sign-out or by the
// reuse of an exchanged refresh token, on any instance of one database; from then on its access
// tokens must no longer read or write, at once on the instance that ended it and within a few
// seconds on the others. A session seen alive is trusted for kRecheckAfter before the database
// is asked again, and an ended one is remembered until its tokens have expired, so that the
// common request costs no query.
#pragma once

#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "storage/session_store.h"

namespace velora {

class SessionCheck {
 public:
  static constexpr Micros kRecheckAfter = 2 * kSecond;
  // Each list holds at most this many sessions; a full list starts again empty, which costs one
  // query per session and never lets an ended one through.
  static constexpr size_t kMaxRemembered = 100000;

  // `token_lifetime`: how long an access token stays valid after it was signed.
  SessionCheck(SessionStore& store, Micros token_lifetime)
      : store_(store), token_lifetime_(token_lifetime) {}

  StoreResult<bool> live(const std::string& session_id, Micros now);
  // This instance ended the session, or every session of the user but `keep`.
  void ended(const std::string& session_id, Micros now);
  void user_signed_out(const std::string& user_id, const std::string& keep, Micros now);

 private:
  struct Seen {
    std::string user_id;
    Micros at = 0;
  };

  SessionStore& store_;
  Micros token_lifetime_;
  std::shared_mutex mutex_;
  std::unordered_map<std::string, Seen> live_;     // session id: its user, when last found
  std::unordered_map<std::string, Micros> ended_;  // session id: when it was found ended
};

}  // namespace velora
