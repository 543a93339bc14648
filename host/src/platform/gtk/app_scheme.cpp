#include "platform/gtk/app_scheme.h"

#include <libsoup/soup.h>

#include "app/uri.h"
#include "velora/content_type.h"

namespace velora::platform::gtk {
namespace {

constexpr std::string_view kTestPrefix = "__test__/";

// The request path without the leading "/", unescaped; a folder means its index.html.
std::optional<std::string> file_path(WebKitURISchemeRequest* request) {
  const auto uri = parse_uri(webkit_uri_scheme_request_get_uri(request));
  if (!uri || uri->host != "app") return std::nullopt;
  gchar* unescaped = g_uri_unescape_string(uri->path.c_str(), nullptr);
  if (unescaped == nullptr) return std::nullopt;
  std::string path(unescaped);
  g_free(unescaped);
  while (path.starts_with('/')) path.erase(0, 1);
  if (path.empty() || path.ends_with('/')) path += "index.html";
  for (const auto& part : std::filesystem::path(path)) {
    if (part == "..") return std::nullopt;
  }
  return path;
}

void respond(WebKitURISchemeRequest* request, GBytes* body, guint status,
             const std::string& content_type, const std::string& policy) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  // Asks to be cross-origin isolated, so that the recognition worker's runtime may share memory
  // with its own threads wherever the web view allows it.
  soup_message_headers_append(headers, "Cross-Origin-Opener-Policy", "same-origin");
  soup_message_headers_append(headers, "Cross-Origin-Embedder-Policy", "require-corp");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

AppScheme::AppScheme(const GResourceFiles& files, const HostConfig& config,
                     std::optional<std::filesystem::path> test_folder)
    : files_(files),
      policy_(content_security_policy(config)),
      test_folder_(std::move(test_folder)) {
  if (config.overrides_builtin) config_script_ = config_script(config);
}

void AppScheme::register_on(WebKitWebContext* context) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
  webkit_web_context_register_uri_scheme(context, kAppScheme, on_request, this, nullptr);
}

void AppScheme::on_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<const AppScheme*>(self)->serve(request);
}

GBytes* AppScheme::lookup(const std::string& path) const {
  if (config_script_ && path == "config.js") {
    return g_bytes_new(config_script_->data(), config_script_->size());
  }
  if (test_folder_ && path.starts_with(kTestPrefix)) {
    gchar* contents = nullptr;
    gsize length = 0;
    const auto file = *test_folder_ / path.substr(kTestPrefix.size());
    if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr)) return nullptr;
    return g_bytes_new_take(contents, length);
  }
  return files_.bytes(path);
}

void AppScheme::serve(WebKitURISchemeRequest* request) const {
  const auto path = file_path(request);
  GBytes* body = path ? lookup(*path) : nullptr;
  if (body == nullptr) {
    GBytes* missing = g_bytes_new_static("Not found", 9);
    respond(request, missing, 404, "text/plain; charset=utf-8", policy_);
    g_bytes_unref(missing);
    return;
  }
  respond(request, body, 200, std::string(content_type_for(*path)), policy_);
  g_bytes_unref(body);
}

}  // namespace velora::platform::gtk
