#include "app/file_io.h"

#include <glib.h>

namespace velora {
namespace {

Failure take_failure(GError* error) {
  Failure failure{error != nullptr ? error->message : "?"};
  g_clear_error(&error);
  return failure;
}

Expected<void> set_contents(const std::filesystem::path& path, std::string_view bytes,
                            GFileSetContentsFlags flags) {
  GError* error = nullptr;
  if (!g_file_set_contents_full(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                                flags, 0666, &error)) {
    return take_failure(error);
  }
  return {};
}

}  // namespace

Expected<std::string> read_file(const std::filesystem::path& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) return take_failure(error);
  std::string text(contents, length);
  g_free(contents);
  return text;
}

Expected<void> write_file(const std::filesystem::path& path, std::string_view bytes) {
  return set_contents(path, bytes, G_FILE_SET_CONTENTS_NONE);
}

Expected<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  return set_contents(path, bytes, G_FILE_SET_CONTENTS_CONSISTENT);
}

}  // namespace velora
