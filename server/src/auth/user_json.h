// Users and sessions in the JSON form the official client reads.
#pragma once

#include <nlohmann/json.hpp>

#include "auth/sessions.h"
#include "storage/store.h"

namespace velora {

nlohmann::json app_metadata_json(const User& user);
nlohmann::json user_metadata_json(const User& user);
nlohmann::json user_json(const User& user);
nlohmann::json session_json(const IssuedSession& session);

}  // namespace velora
