// The HTTP transport: listening, what one client can cost (head, body, time, connections), the
// served application tree, and turning requests into requests for the router and its replies
// back into responses. Connections wait on a few event threads; only a complete request takes
// one of the request threads, so idle and slow clients hold no thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "http/limits.h"
#include "http/router.h"
#include "velora/result.h"

namespace velora {

struct HttpSettings {
  HttpLimits limits;
  size_t threads;  // request threads
  std::optional<std::filesystem::path> ui_dir;
  std::string csp_connect_src;
  std::vector<std::string> trusted_proxies;  // peers whose X-Real-IP names the client
};

class HttpServer {
 public:
  HttpServer();
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // The port actually bound (a free one for port 0).
  Result<int> bind(const std::string& host, int port, size_t backlog);
  Status install(const HttpSettings& settings, const Router& router);
  void run();  // until stop()
  bool running() const;
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velora
