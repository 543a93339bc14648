// The HTTP transport: listening, the library's limits, the served application tree, and turning
// library requests into requests for the router and its replies back into responses.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "http/router.h"
#include "velora/result.h"

namespace velora {

struct HttpSettings {
  size_t max_body_bytes;  // bytes
  size_t threads;         // request threads
  std::optional<std::filesystem::path> ui_dir;
  std::string csp_connect_src;
};

class HttpServer {
 public:
  HttpServer();

  // The port actually bound (a free one for port 0).
  Result<int> bind(const std::string& host, int port);
  Status install(const HttpSettings& settings, const Router& router);
  void run();  // until stop()
  bool running() const { return server_.is_running(); }
  // Has an effect only while running.
  void stop() { server_.stop(); }

 private:
  httplib::Server server_;
};

}  // namespace velora
