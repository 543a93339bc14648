// Outgoing HTTPS requests (libcurl), for the OAuth provider's token and user-info endpoints.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "velora/result.h"

namespace velora {

struct HttpReply {
  long status = 0;
  std::string body;
};

Result<HttpReply, std::string> http_post_form(
    const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields);
Result<HttpReply, std::string> http_get(const std::string& url, const std::string& bearer);

}  // namespace velora
