#include "app/uri.h"

#include <glib.h>

namespace velora {

std::optional<UriParts> parse_uri(std::string_view text) {
  const std::string owned(text);
  GError* error = nullptr;
  GUri* uri = g_uri_parse(
      owned.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE),
      &error);
  if (uri == nullptr) {
    g_clear_error(&error);
    return std::nullopt;
  }
  UriParts parts;
  if (const char* host = g_uri_get_host(uri)) parts.host = host;
  // GLib lets through hosts that no browser would read as one.
  const bool bad_host = parts.host.find_first_of(" \t\r\n<>^|\\\"{}`") != std::string::npos;
  if (bad_host) {
    g_uri_unref(uri);
    return std::nullopt;
  }
  gchar* scheme = g_ascii_strdown(g_uri_get_scheme(uri), -1);
  parts.scheme = scheme;
  g_free(scheme);
  parts.port = g_uri_get_port(uri);
  parts.path = g_uri_get_path(uri);
  gchar* normalized = g_uri_to_string(uri);
  parts.normalized = normalized;
  g_free(normalized);
  g_uri_unref(uri);
  return parts;
}

int default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return -1;
}

std::optional<std::string> web_origin(const UriParts& uri) {
  if ((uri.scheme != "http" && uri.scheme != "https") || uri.host.empty()) return std::nullopt;
  // Origins end up in a security policy header: a host with anything else in it is not used.
  const bool ipv6 = uri.host.find(':') != std::string::npos;
  for (const char c : uri.host) {
    const bool allowed = g_ascii_isalnum(c) || c == '.' || c == '-' || (ipv6 && c == ':');
    if (!allowed) return std::nullopt;
  }
  std::string origin = uri.scheme + "://" + (ipv6 ? "[" + uri.host + "]" : uri.host);
  if (uri.port != -1 && uri.port != default_port(uri.scheme)) {
    origin += ":" + std::to_string(uri.port);
  }
  return origin;
}

}  // namespace velora
