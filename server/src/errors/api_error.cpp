#include "errors/api_error.h"

#include <nlohmann/json.hpp>

#include "velora/json_text.h"

namespace velora {

std::string error_json(const ApiError& e) {
  if (e.shape == ErrorShape::Auth)
    return json_text(
        nlohmann::json{{"code", e.status}, {"error_code", e.code}, {"msg", e.message}});
  auto optional = [](const std::optional<std::string>& s) {
    return s ? nlohmann::json(*s) : nlohmann::json(nullptr);
  };
  return json_text(nlohmann::json{{"code", e.code},
                                  {"details", optional(e.details)},
                                  {"hint", optional(e.hint)},
                                  {"message", e.message}});
}

}  // namespace velora
