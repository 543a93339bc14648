#include "app/file_io.h"

#include <glib.h>

namespace velora {
namespace {

Failure<std::string> take_failure(GError* error) {
  std::string message = error != nullptr ? error->message : "?";
  g_clear_error(&error);
  return fail(std::move(message));
}

Status set_contents(const std::filesystem::path& path, std::string_view bytes,
                    GFileSetContentsFlags flags) {
  GError* error = nullptr;
  if (!g_file_set_contents_full(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                                flags, 0666, &error)) {
    return take_failure(error);
  }
  return Done{};
}

}  // namespace

Result<std::string> read_file(const std::filesystem::path& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) return take_failure(error);
  std::string text(contents, length);
  g_free(contents);
  return text;
}

Status write_file(const std::filesystem::path& path, std::string_view bytes) {
  return set_contents(path, bytes, G_FILE_SET_CONTENTS_NONE);
}

Status write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  return set_contents(path, bytes, G_FILE_SET_CONTENTS_CONSISTENT);
}

}  // namespace velora
