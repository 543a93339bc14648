#include "auth/user_json.h"

#include "util/text.h"

namespace velora {

nlohmann::json app_metadata_json(const User& user) {
  nlohmann::json providers = nlohmann::json::array();
  for (auto p : split(user.providers, ','))
    if (!p.empty()) providers.push_back(std::string(p));
  return {{"provider", user.provider}, {"providers", providers}};
}

nlohmann::json user_metadata_json(const User& user) {
  auto metadata = nlohmann::json::parse(user.user_metadata, nullptr, false);
  return metadata.is_object() ? metadata : nlohmann::json::object();
}

nlohmann::json user_json(const User& user) {
  auto optional_time = [](const std::optional<Micros>& t) {
    return t ? nlohmann::json(format_timestamp(*t)) : nlohmann::json(nullptr);
  };
  return {
      {"id", user.id},
      {"aud", "authenticated"},
      {"role", "authenticated"},
      {"email", user.email},
      {"email_confirmed_at", optional_time(user.email_confirmed_at)},
      {"phone", ""},
      {"confirmed_at", optional_time(user.email_confirmed_at)},
      {"last_sign_in_at", optional_time(user.last_sign_in_at)},
      {"app_metadata", app_metadata_json(user)},
      {"user_metadata", user_metadata_json(user)},
      {"identities", nlohmann::json::array()},
      {"created_at", format_timestamp(user.created_at)},
      {"updated_at", format_timestamp(user.updated_at)},
      {"is_anonymous", false},
  };
}

nlohmann::json session_json(const IssuedSession& session) {
  return {
      {"access_token", session.access_token},   {"token_type", "bearer"},
      {"expires_in", session.expires_in},       {"expires_at", session.expires_at},
      {"refresh_token", session.refresh_token}, {"user", user_json(session.user)},
  };
}

}  // namespace velora
