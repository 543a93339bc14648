#include "util/json_parse.h"

#include "util/json_scan.h"

namespace velora {

std::optional<nlohmann::json> parse_json_bounded(std::string_view text) {
  if (!scan_json(text)) return std::nullopt;
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

}  // namespace velora
