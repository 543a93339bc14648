#include "rest/rest_error.h"

#include <nlohmann/json.hpp>

#include "velora/json_text.h"

namespace velora {

std::string rest_error_json(const RestError& e) {
  auto optional = [](const std::optional<std::string>& s) {
    return s ? nlohmann::json(*s) : nlohmann::json(nullptr);
  };
  return json_text(nlohmann::json{{"code", e.code},
                                  {"details", optional(e.details)},
                                  {"hint", optional(e.hint)},
                                  {"message", e.message}});
}

}  // namespace velora
