#pragma once

#include <nlohmann/json.hpp>

namespace velora {

// Member order matters in every record the host writes (results, backups, window state).
using Json = nlohmann::ordered_json;

// For answers to the page: text that is not UTF-8 (a file name, say) is replaced, never fatal.
inline std::string to_json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace velora
