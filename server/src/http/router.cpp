#include "http/router.h"

#include <cctype>

#include "errors/catalogue.h"
#include "http/gate.h"
#include "http/outbox_page.h"
#include "velora/text.h"

namespace velora {
namespace {

constexpr const char* kDevPageCsp =
    "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; frame-ancestors 'none'";

constexpr const char* kAllowedHeaders =
    "authorization, x-client-info, apikey, content-type, accept, accept-profile, content-profile, "
    "prefer, range, x-supabase-api-version, x-retry-count";

bool from_loopback(const HttpRequest& request) {
  const std::string& a = request.remote_address;
  return a.starts_with("127.") || a == "::1" || a.starts_with("::ffff:127.");
}

// The name the request was sent to, without the port.
std::string host_name(const HttpRequest& request) {
  std::string host = ascii_lower(request.header("Host"));
  if (host.starts_with("[")) return host.substr(0, host.find(']') + 1);
  return host.substr(0, host.find(':'));
}

// The outbox and the local provider page are for the person at this machine: a loopback peer
// that named a loopback host (a site whose name was rebound to 127.0.0.1 names its own).
bool local_page_request(const HttpRequest& request) {
  std::string host = host_name(request);
  bool ipv4 = host.find_first_not_of("0123456789.") == std::string::npos;
  bool local_name = host == "localhost" || host == "[::1]" || (ipv4 && host.starts_with("127."));
  return from_loopback(request) && local_name;
}

// A form post from a page of this server: a browser names the page's origin in Origin, or at
// least in Referer. A client that sends neither is not a browser page of another site.
bool same_origin_post(const HttpRequest& request) {
  std::string own = "http://" + ascii_lower(request.header("Host"));
  std::string_view origin = request.header("Origin");
  if (!origin.empty()) return ascii_lower(origin) == own;
  std::string referer = ascii_lower(request.header("Referer"));
  if (!referer.empty()) return referer == own || referer.starts_with(own + "/");
  return true;
}

Reply local_page(int status, std::string html, Reply::Headers extra = {}) {
  extra.emplace_back("Content-Security-Policy", kDevPageCsp);
  extra.emplace_back("Cache-Control", "no-store");
  Reply reply{status, std::move(html), "text/html; charset=utf-8", std::move(extra)};
  reply.local_only = true;
  return reply;
}

Reply error_reply(const ApiError& error) {
  return Reply{error.status, error_json(error)};
}

Reply preflight(const HttpRequest& request) {
  std::string_view requested = request.header("Access-Control-Request-Headers");
  bool plain = !requested.empty();
  for (unsigned char c : requested)
    plain = plain && (std::isalnum(c) || c == '-' || c == '_' || c == ',' || c == ' ');
  return Reply{204,
               "",
               "",
               {{"Access-Control-Allow-Methods", "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS"},
                {"Access-Control-Allow-Headers",
                 plain ? std::string(requested) : std::string(kAllowedHeaders)},
                {"Access-Control-Max-Age", "86400"}}};
}

// The page's form takes the last value of a name, as the browser's own form handling would.
std::string last_value(const QueryParams& params, std::string_view name) {
  std::string value;
  for (const auto& [k, v] : params)
    if (k == name) value = v;
  return value;
}

}  // namespace

ErrorShape error_shape_for(std::string_view path) {
  return path.starts_with("/auth/v1/") ? ErrorShape::Auth : ErrorShape::Rest;
}

Reply Router::handle(const HttpRequest& request) const {
  const std::string& path = request.path;
  if (request.method == "OPTIONS") return preflight(request);
  if (path.starts_with("/rest/v1/")) return serve_rest(request);
  if (path.starts_with("/auth/v1/")) return serve_auth(request);
  if (path == "/_dev/mail" && settings_.outbox_dir &&
      (request.method == "GET" || request.method == "HEAD") && local_page_request(request))
    return local_page(200, outbox_page(*settings_.outbox_dir));
  if (path == DevProvider::kPagePath && services_.dev_provider && local_page_request(request))
    return serve_dev_oauth(request);
  return error_reply(errors::invalid_path());
}

Reply Router::serve_rest(const HttpRequest& request) const {
  if (auto problem = key_problem(request, settings_.publishable_key, ErrorShape::Rest))
    return error_reply(*problem);
  std::string table = request.path.substr(std::string_view("/rest/v1/").size());
  Micros now = now_micros();
  auto caller = rest_caller(request, settings_.publishable_key, services_.sessions, table, now);
  if (!caller) return error_reply(caller.error());
  auto live = services_.session_check.live(caller->session_id, now);
  if (!live) return error_reply(errors::database_unavailable());
  if (!*live) return error_reply(errors::jwt_rejected(TokenError::SessionEnded));
  RestRequest rest{request.method,
                   table,
                   request.query(),
                   std::string(request.header("Prefer")),
                   std::string(request.header("Accept")),
                   request.body,
                   *caller};
  return services_.rest.handle(rest, now);
}

Reply Router::serve_auth(const HttpRequest& request) const {
  std::string sub = request.path.substr(std::string_view("/auth/v1").size());
  // Browsers reach these two by navigation, which carries no key.
  bool navigation = sub == "/authorize" || sub == "/callback";
  if (!navigation)
    if (auto problem = key_problem(request, settings_.publishable_key, ErrorShape::Auth))
      return error_reply(*problem);
  AuthRequest auth{request.method,        sub, request.query(), request.body, bearer_token(request),
                   request.remote_address};
  Reply reply = services_.auth.handle(auth, now_micros());
  if (navigation) reply.headers.emplace_back("Cache-Control", "no-store");
  return reply;
}

Reply Router::serve_dev_oauth(const HttpRequest& request) const {
  DevProvider& dev = *services_.dev_provider;
  Micros now = now_micros();
  if (request.method == "POST") {
    QueryParams form = parse_form(request.body);
    std::string state = last_value(form, "state");
    if (!same_origin_post(request))
      return local_page(403, dev.page(state, "Bu istek başka bir siteden geldi; reddedildi.", now));
    auto next = dev.approve(last_value(form, "email"), last_value(form, "name"), state,
                            last_value(form, "form_token"), now);
    if (next) return local_page(303, "", {{"Location", *next}});
    return local_page(400, dev.page(state, next.error(), now));
  }
  return local_page(200, dev.page(last_value(request.query(), "state"), "", now));
}

}  // namespace velora
