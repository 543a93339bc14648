#include "http/server.h"

#include <cstdio>

#include "errors/catalogue.h"
#include "util/text.h"

namespace velora {
namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

HttpRequest request_of(const httplib::Request& req) {
  HttpRequest request;
  request.method = req.method;
  request.target = req.target;
  request.path = req.path;
  request.headers.assign(req.headers.begin(), req.headers.end());
  request.body = req.body;
  request.remote_address = req.remote_addr;
  return request;
}

// The body is moved, not copied: a reply may carry a notes value of many megabytes.
void apply(Reply reply, httplib::Response& res) {
  res.status = reply.status;
  if (reply.local_only) {
    res.headers.erase("Access-Control-Allow-Origin");
    res.headers.erase("Access-Control-Expose-Headers");
  }
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  if (reply.body.empty()) return;
  res.body = std::move(reply.body);
  res.headers.erase("Content-Type");
  res.set_header("Content-Type", reply.content_type);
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

Result<int> HttpServer::bind(const std::string& host, int port) {
  if (port == 0) {
    int bound = server_.bind_to_any_port(host);
    if (bound < 0) return fail("cannot listen on " + host);
    return bound;
  }
  if (!server_.bind_to_port(host, port))
    return fail("cannot listen on " + host + ":" + std::to_string(port));
  return port;
}

Status HttpServer::install(const HttpSettings& settings, const Router& router) {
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

  auto handler = [&router](const httplib::Request& req, httplib::Response& res) {
    apply(router.handle(request_of(req)), res);
  };
  server_.Get(".*", handler);
  server_.Post(".*", handler);
  server_.Put(".*", handler);
  server_.Patch(".*", handler);
  server_.Delete(".*", handler);
  server_.Options(".*", handler);
  // The HTTP library holds its body limit only against a stated length: a chunked body would be
  // read whole into memory, whatever its size. Nothing this service serves sends one.
  server_.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    // The library hands the handler its own request object, which it then compresses for.
    drop_brotli(const_cast<httplib::Request&>(req));
    if (!req.has_header("Transfer-Encoding")) return httplib::Server::HandlerResponse::Unhandled;
    res.status = 411;
    res.set_header("Connection", "close");
    res.set_content(error_json(errors::transport(error_shape_for(req.path), 411)), kJson);
    return httplib::Server::HandlerResponse::Handled;
  });
  // Responses the library made itself: the body limit, a malformed request.
  server_.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req,
                                                                    httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    res.set_content(error_json(errors::transport(error_shape_for(req.path), res.status)), kJson);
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
        res.set_content(error_json(errors::internal_error(error_shape_for(req.path))), kJson);
      });
  return Done{};
}

void HttpServer::run() {
  server_.listen_after_bind();
}

}  // namespace velora
