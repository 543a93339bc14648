// A response as the API layers produce it, independent of the HTTP library.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velora {

struct Reply {
  using Headers = std::vector<std::pair<std::string, std::string>>;

  Reply() = default;
  Reply(int status_code, std::string body_text,
        std::string type = "application/json; charset=utf-8", Headers extra = {})
      : status(status_code),
        body(std::move(body_text)),
        content_type(std::move(type)),
        headers(std::move(extra)) {}

  int status = 200;  // HTTP status code
  std::string body;
  std::string content_type = "application/json; charset=utf-8";
  Headers headers;
  // Pages for the person at this machine carry no CORS headers, so that pages of other sites
  // open in a browser here cannot read them.
  bool local_only = false;
};

}  // namespace velora
