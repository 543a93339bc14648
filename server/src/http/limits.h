// What one client may cost the HTTP layer: head, body, time and connections.
#pragma once

#include <cstddef>

namespace velora {

struct HttpLimits {
  size_t max_body_bytes = 64u << 20;
  size_t max_auth_body_bytes = 64u << 10;  // an auth call sends a few short fields
  size_t max_head_bytes = 16u << 10;       // request line and header fields together
  size_t max_header_lines = 100;
  size_t head_deadline_ms = 10000;  // from the first byte of a request to its blank line
  size_t body_deadline_ms = 60000;  // to read a body, and to write a reply
  size_t idle_timeout_ms = 5000;    // a kept-alive connection waiting for its next request
  size_t max_connections_per_address = 128;
  size_t listen_backlog = 1024;
};

}  // namespace velora
