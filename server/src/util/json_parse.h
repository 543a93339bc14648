// JSON documents from outside (request bodies, tokens, provider replies) parsed into a tree with
// a bound on their cost. nlohmann's parser builds every node it reads: 40 MB of '[' become tens
// of millions of nested arrays, gigabytes that the process keeps after the request. The text is
// checked by scan_json first, which refuses nesting past 512 levels and builds nothing.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velora {

// The document, or nullopt for text that is not one JSON value or nests past 512 levels.
std::optional<nlohmann::json> parse_json_bounded(std::string_view text);

}  // namespace velora
