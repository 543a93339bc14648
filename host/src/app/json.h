// The JSON document type of the host: records keep their members in the order written.
#pragma once

#include <nlohmann/json.hpp>

namespace velora {

// Member order matters in every record the host writes (results, backups, window state).
using Json = nlohmann::ordered_json;

}  // namespace velora
