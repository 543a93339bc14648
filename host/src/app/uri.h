// Parsing absolute addresses for the host's navigation and link checks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velora {

// The parts of an absolute address that the host's checks look at (parsed by GLib's GUri).
struct UriParts {
  std::string scheme;  // lower case
  std::string host;    // as written, may be empty
  int port = -1;       // -1 when absent
  std::string path;
  std::string normalized;  // the address as the parser writes it back
};

std::optional<UriParts> parse_uri(std::string_view text);

// The port a scheme implies when none is written (http/ws 80, https/wss 443), else -1.
int default_port(std::string_view scheme);

// scheme "://" host [":" port], or nothing for addresses that are not http(s).
std::optional<std::string> web_origin(const UriParts& uri);

}  // namespace velora
