// The HTTP front: routing to the auth and REST layers, the publishable key check, CORS, body
// limits, the served application tree and the local development pages.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "auth/auth_api.h"
#include "auth/dev_provider.h"
#include "auth/sessions.h"
#include "rest/rest_api.h"
#include "velora/result.h"

namespace velora {

struct HttpSettings {
  std::string publishable_key;
  size_t max_body_bytes;
  size_t threads;
  std::optional<std::filesystem::path> ui_dir;
  std::string csp_connect_src;
  std::optional<std::filesystem::path> outbox_dir;  // the page /_dev/mail when set
};

struct Services {
  AuthApi& auth;
  RestApi& rest;
  Sessions& sessions;
  DevProvider* dev_provider;  // the local sign-in page when set
};

class HttpServer {
 public:
  HttpServer();

  // The port actually bound (a free one for port 0).
  Result<int, std::string> bind(const std::string& host, int port);
  Result<Done, std::string> install(const HttpSettings& settings, Services services);
  void run();  // until stop()
  bool running() const { return server_.is_running(); }
  // Has an effect only while running.
  void stop() { server_.stop(); }

 private:
  void dispatch(const httplib::Request& req, httplib::Response& res);
  void serve_rest(const httplib::Request& req, httplib::Response& res);
  void serve_auth(const httplib::Request& req, httplib::Response& res);
  void serve_dev_oauth(const httplib::Request& req, httplib::Response& res);

  httplib::Server server_;
  HttpSettings settings_;
  std::optional<Services> services_;
};

}  // namespace velora
