#include "auth/session_check.h"

#include <mutex>

namespace velora {

StoreResult<bool> SessionCheck::live(const std::string& session_id, Micros now) {
  if (session_id.empty()) return false;
  {
    std::shared_lock lock(mutex_);
    if (ended_.contains(session_id)) return false;
    auto seen = live_.find(session_id);
    if (seen != live_.end() && now - seen->second.at < kRecheckAfter) return true;
  }
  auto found = store_.find_session(session_id);
  if (!found) return fail(found.error());
  std::unique_lock lock(mutex_);
  if (!*found) {
    live_.erase(session_id);
    if (ended_.size() >= kMaxRemembered)
      std::erase_if(ended_, [&](const auto& e) { return now - e.second >= token_lifetime_; });
    if (ended_.size() >= kMaxRemembered) ended_.clear();
    ended_[session_id] = now;
    return false;
  }
  if (live_.size() >= kMaxRemembered) live_.clear();
  live_[session_id] = Seen{(*found)->user_id, now};
  return true;
}

void SessionCheck::ended(const std::string& session_id, Micros now) {
  std::unique_lock lock(mutex_);
  live_.erase(session_id);
  if (ended_.size() >= kMaxRemembered) ended_.clear();
  ended_[session_id] = now;
}

void SessionCheck::user_signed_out(const std::string& user_id, const std::string& keep,
                                   Micros now) {
  std::unique_lock lock(mutex_);
  std::erase_if(live_, [&](const auto& e) {
    if (e.second.user_id != user_id || e.first == keep) return false;
    ended_[e.first] = now;
    return true;
  });
}

}  // namespace velora
