// Which part of the server answers a request: the auth endpoints, the REST tables, the local
// development pages, and the CORS preflights. It sees requests and replies, never a socket.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "auth/auth_api.h"
#include "auth/dev_provider.h"
#include "auth/session_check.h"
#include "auth/sessions.h"
#include "errors/api_error.h"
#include "http/reply.h"
#include "http/request.h"
#include "rest/rest_api.h"

namespace velora {

struct Services {
  AuthApi& auth;
  RestApi& rest;
  Sessions& sessions;
  SessionCheck& session_check;
  DevProvider* dev_provider;  // the local sign-in page when set
};

struct RouterSettings {
  std::string publishable_key;
  std::optional<std::filesystem::path> outbox_dir;  // the page /_dev/mail when set
};

class Router {
 public:
  Router(RouterSettings settings, Services services)
      : settings_(std::move(settings)), services_(services) {}

  Reply handle(const HttpRequest& request) const;

 private:
  Reply serve_rest(const HttpRequest& request) const;
  Reply serve_auth(const HttpRequest& request) const;
  Reply serve_dev_oauth(const HttpRequest& request) const;

  RouterSettings settings_;
  Services services_;
};

// Errors of the auth endpoints take their shape, every other path that of the REST tables.
ErrorShape error_shape_for(std::string_view path);

}  // namespace velora
