// A request as the routing and API layers see it, independent of the HTTP library.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velora/form.h"

namespace velora {

struct HttpRequest {
  std::string method;
  std::string target;  // as sent: the path and the query
  std::string path;    // decoded, without the query
  std::vector<std::pair<std::string, std::string>> headers;
  std::string_view body;  // held by the HTTP layer while the request is handled
  std::string remote_address;

  // The first value of the header; empty when absent. Names compare without case.
  std::string_view header(std::string_view name) const;
  // The query parsed from the raw target: values may hold "=" and the order is kept.
  QueryParams query() const;
};

}  // namespace velora
