// JSON text of a document. Text from outside (a query string, a form) may hold bytes that are
// not UTF-8; they become U+FFFD instead of failing the response.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace velora {

template <class Json>
std::string json_text(const Json& document) {
  return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace velora
