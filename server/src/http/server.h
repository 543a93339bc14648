// The HTTP transport: listening, what one client can cost (head, body, time, connections), the
// served application tree, and turning requests into requests for the router and its replies
// back into responses. Each request thread runs an event loop of its own: it reads and writes
// its connections and runs their complete requests itself, so that a request passes from no
// thread to another. Idle and slow clients hold no thread; only a complete request occupies
// one, and about two threads per core keep the cores busy while some wait on the database.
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
  size_t threads;  // request threads, each with its own event loop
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
