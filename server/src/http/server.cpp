#include "http/server.h"

#include <cctype>
#include <cstdio>

#include "http/outbox_page.h"
#include "rest/rest_error.h"
#include "util/crypto.h"
#include "util/text.h"
#include "velora/form.h"

namespace velora {
namespace {

constexpr const char* kDevPageCsp =
    "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; frame-ancestors 'none'";

constexpr const char* kAllowedHeaders =
    "authorization, x-client-info, apikey, content-type, accept, accept-profile, content-profile, "
    "prefer, range, x-supabase-api-version, x-retry-count";

bool from_loopback(const httplib::Request& req) {
  const std::string& a = req.remote_addr;
  return a.starts_with("127.") || a == "::1" || a.starts_with("::ffff:127.");
}

// The name the request was sent to, without the port.
std::string host_name(const httplib::Request& req) {
  std::string host = ascii_lower(req.get_header_value("Host"));
  if (host.starts_with("[")) return host.substr(0, host.find(']') + 1);
  return host.substr(0, host.find(':'));
}

// The outbox and the local provider page are for the person at this machine: a loopback peer
// that named a loopback host (a site whose name was rebound to 127.0.0.1 names its own), and no
// CORS, so that pages of other sites open in a browser here cannot read the codes.
bool local_page_request(const httplib::Request& req, httplib::Response& res) {
  std::string host = host_name(req);
  bool ipv4 = host.find_first_not_of("0123456789.") == std::string::npos;
  bool local_name = host == "localhost" || host == "[::1]" || (ipv4 && host.starts_with("127."));
  if (!from_loopback(req) || !local_name) return false;
  res.headers.erase("Access-Control-Allow-Origin");
  res.headers.erase("Access-Control-Expose-Headers");
  return true;
}

// The body is moved, not copied: a reply may carry a notes value of many megabytes.
void apply(Reply reply, httplib::Response& res) {
  res.status = reply.status;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  if (reply.body.empty()) return;
  res.body = std::move(reply.body);
  res.headers.erase("Content-Type");
  res.set_header("Content-Type", reply.content_type);
}

// Parsed from the raw target: values may hold "=" and the order of the parameters is kept.
QueryParams query_of(const httplib::Request& req) {
  auto question = req.target.find('?');
  if (question == std::string::npos) return {};
  std::string_view query = std::string_view(req.target).substr(question + 1);
  return parse_form(query.substr(0, query.find('#')));
}

std::string bearer_of(const httplib::Request& req) {
  std::string auth = req.get_header_value("Authorization");
  if (!starts_with_ascii_ci(auth, "bearer ")) return {};
  return std::string(trim_ascii(std::string_view(auth).substr(7)));
}

// The error body for responses the HTTP library made itself (body limit, malformed request).
std::string library_error_body(const httplib::Request& req, int status) {
  std::string message = status == 413   ? "Payload Too Large"
                        : status == 404 ? "Not Found"
                        : status == 400 ? "Bad Request"
                        : status == 411 ? "Length Required"
                                        : "Request failed";
  if (req.path.starts_with("/auth/v1/"))
    return auth_error_json(
        {status, status == 413 ? "request_too_large" : "request_failed", message});
  return rest_error_json(
      {status, status == 413 ? "PGRST413" : "PGRST000", message, std::nullopt, std::nullopt});
}

// Debian's HTTP library compresses with brotli at its slowest setting: about 0.3 s of CPU for the
// backend client's script, where gzip takes a few milliseconds. The library is offered only the
// client's other codings.
void drop_brotli(httplib::Request& req) {
  auto it = req.headers.find("Accept-Encoding");
  if (it == req.headers.end()) return;
  std::string kept;
  for (std::string_view coding : split(it->second, ',')) {
    if (ascii_lower(trim_ascii(coding.substr(0, coding.find(';')))) == "br") continue;
    if (!kept.empty()) kept += ",";
    kept += coding;
  }
  it->second = kept;
}

// The content security policy of the served application, for its own origin.
std::string application_csp(const std::string& extra_connect_src) {
  std::string connect = "'self'";
  if (!extra_connect_src.empty()) connect += " " + extra_connect_src;
  return "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'unsafe-eval' blob:; "
         "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
         "media-src 'self' blob: data:; worker-src 'self' blob:; connect-src " +
         connect +
         "; frame-src 'self' blob:; object-src 'none'; base-uri 'self'; form-action 'self'";
}

}  // namespace

HttpServer::HttpServer() {
  // Socket options reach the listening socket only when set before binding. Without
  // TCP_NODELAY a response written in two parts waits for the peer's delayed acknowledgement.
  server_.set_tcp_nodelay(true);
  server_.set_keep_alive_max_count(10000);
  // Short, so that idle connections do not hold a stopping server for long.
  server_.set_keep_alive_timeout(2);
}

Result<int, std::string> HttpServer::bind(const std::string& host, int port) {
  if (port == 0) {
    int bound = server_.bind_to_any_port(host);
    if (bound < 0) return fail("cannot listen on " + host);
    return bound;
  }
  if (!server_.bind_to_port(host, port))
    return fail("cannot listen on " + host + ":" + std::to_string(port));
  return port;
}

Result<Done, std::string> HttpServer::install(const HttpSettings& settings, Services services) {
  settings_ = settings;
  services_.emplace(services);
  size_t threads = settings.threads;
  // The library owns and deletes the queue it gets from this factory.
  server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server_.set_payload_max_length(settings.max_body_bytes);
  server_.set_default_headers({
      {"Access-Control-Allow-Origin", "*"},
      {"Access-Control-Expose-Headers", "Content-Range, Content-Location, Preference-Applied"},
  });
  for (const auto& [ext, type] : std::vector<std::pair<std::string, std::string>>{
           {"mjs", "text/javascript"},
           {"js", "text/javascript"},
           {"wasm", "application/wasm"},
           {"json", "application/json"},
           {"webmanifest", "application/manifest+json"},
           {"onnx", "application/octet-stream"},
           {"woff2", "font/woff2"}}) {
    server_.set_file_extension_and_mimetype_mapping(ext, type);
  }
  if (settings.ui_dir) {
    httplib::Headers headers = {
        {"Content-Security-Policy", application_csp(settings.csp_connect_src)},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"}};
    if (!server_.set_mount_point("/", settings.ui_dir->string(), headers))
      return fail("cannot serve " + settings.ui_dir->string() + ": not a folder");
  }

  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    dispatch(req, res);
  };
  server_.Get(".*", handler);
  server_.Post(".*", handler);
  server_.Put(".*", handler);
  server_.Patch(".*", handler);
  server_.Delete(".*", handler);
  server_.Options(".*", [](const httplib::Request& req, httplib::Response& res) {
    std::string requested = req.get_header_value("Access-Control-Request-Headers");
    bool plain = !requested.empty();
    for (unsigned char c : requested)
      plain = plain && (std::isalnum(c) || c == '-' || c == '_' || c == ',' || c == ' ');
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", plain ? requested : kAllowedHeaders);
    res.set_header("Access-Control-Max-Age", "86400");
  });
  // The HTTP library holds its body limit only against a stated length: a chunked body would be
  // read whole into memory, whatever its size. Nothing this service serves sends one.
  server_.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    // The library hands the handler its own request object, which it then compresses for.
    drop_brotli(const_cast<httplib::Request&>(req));
    if (!req.has_header("Transfer-Encoding")) return httplib::Server::HandlerResponse::Unhandled;
    res.status = 411;
    res.set_header("Connection", "close");
    res.set_content(library_error_body(req, 411), "application/json; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  });
  server_.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        res.set_content(library_error_body(req, res.status), "application/json; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
      }));
  server_.set_exception_handler(
      [](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown error";
        try {
          if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        std::fprintf(stderr, "velora-server: internal error on %s %s: %s\n", req.method.c_str(),
                     req.path.c_str(), what.c_str());
        res.status = 500;
        res.set_content(
            req.path.starts_with("/auth/v1/")
                ? auth_error_json({500, "unexpected_failure", "Internal error"})
                : rest_error_json({500, "XX000", "Internal error", std::nullopt, std::nullopt}),
            "application/json; charset=utf-8");
      });
  return Done{};
}

void HttpServer::run() {
  server_.listen_after_bind();
}

void HttpServer::dispatch(const httplib::Request& req, httplib::Response& res) {
  const std::string& path = req.path;
  if (path.starts_with("/rest/v1/")) return serve_rest(req, res);
  if (path.starts_with("/auth/v1/")) return serve_auth(req, res);
  if (path == "/_dev/mail" && settings_.outbox_dir &&
      (req.method == "GET" || req.method == "HEAD") && local_page_request(req, res)) {
    res.set_header("Content-Security-Policy", kDevPageCsp);
    res.set_header("Cache-Control", "no-store");
    res.set_content(outbox_page(*settings_.outbox_dir), "text/html; charset=utf-8");
    return;
  }
  if (path == DevProvider::kPagePath && services_->dev_provider && local_page_request(req, res))
    return serve_dev_oauth(req, res);
  res.status = 404;
  res.set_content(rest_error_json({404, "PGRST125", "Invalid path specified in request URL",
                                   std::nullopt, std::nullopt}),
                  "application/json; charset=utf-8");
}

namespace {

// Missing key: 400; wrong key: 401.
std::optional<Reply> key_problem(const httplib::Request& req, const std::string& key, bool auth) {
  std::string given = req.get_header_value("apikey");
  if (given.empty()) {
    if (auth)
      return Reply{400, auth_error_json({400, "no_api_key", "No API key found in request"})};
    return Reply{400, rest_error_json({400, "PGRST000", "No API key found in request", std::nullopt,
                                       "No `apikey` request header was found."})};
  }
  if (!constant_time_equal(given, key)) {
    if (auth) return Reply{401, auth_error_json({401, "invalid_api_key", "Invalid API key"})};
    return Reply{401, rest_error_json({401, "PGRST000", "Invalid API key", std::nullopt,
                                       "Double check the publishable key."})};
  }
  return std::nullopt;
}

}  // namespace

void HttpServer::serve_rest(const httplib::Request& req, httplib::Response& res) {
  if (auto problem = key_problem(req, settings_.publishable_key, false))
    return apply(*problem, res);
  std::string table = req.path.substr(std::string_view("/rest/v1/").size());
  Micros now = now_micros();
  std::string token = bearer_of(req);
  if (token.empty() || token == settings_.publishable_key)
    return apply(Reply{401, rest_error_json({401, "42501", "permission denied for table " + table,
                                             std::nullopt, "Sign in first."})},
                 res);
  auto caller = services_->sessions.authenticate(token, now);
  if (!caller) {
    bool expired = caller.error().message.find("expired") != std::string::npos;
    return apply(Reply{401, rest_error_json({401, expired ? "PGRST303" : "PGRST301",
                                             expired ? "JWT expired" : "JWT could not be verified",
                                             std::nullopt, std::nullopt})},
                 res);
  }
  RestRequest request{req.method,
                      table,
                      query_of(req),
                      req.get_header_value("Prefer"),
                      req.get_header_value("Accept"),
                      req.body,
                      *caller};
  apply(services_->rest.handle(request, now), res);
}

void HttpServer::serve_auth(const httplib::Request& req, httplib::Response& res) {
  std::string sub = req.path.substr(std::string_view("/auth/v1").size());
  // Browsers reach these two by navigation, which carries no key.
  bool navigation = sub == "/authorize" || sub == "/callback";
  if (!navigation)
    if (auto problem = key_problem(req, settings_.publishable_key, true))
      return apply(*problem, res);
  AuthRequest request{req.method, sub, query_of(req), req.body, bearer_of(req)};
  apply(services_->auth.handle(request, now_micros()), res);
  if (navigation) res.set_header("Cache-Control", "no-store");
}

void HttpServer::serve_dev_oauth(const httplib::Request& req, httplib::Response& res) {
  DevProvider& dev = *services_->dev_provider;
  res.set_header("Content-Security-Policy", kDevPageCsp);
  res.set_header("Cache-Control", "no-store");
  if (req.method == "POST") {
    std::string email, name, state;
    for (const auto& [k, v] : parse_form(req.body)) {
      if (k == "email") email = v;
      if (k == "name") name = v;
      if (k == "state") state = v;
    }
    auto next = dev.approve(email, name, state, now_micros());
    if (next) {
      res.status = 303;
      res.set_header("Location", *next);
      return;
    }
    res.status = 400;
    res.set_content(dev.page(state, next.error()), "text/html; charset=utf-8");
    return;
  }
  std::string state;
  for (const auto& [k, v] : query_of(req))
    if (k == "state") state = v;
  res.set_content(dev.page(state, ""), "text/html; charset=utf-8");
}

}  // namespace velora
