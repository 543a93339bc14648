#include "platform/gresource_files.h"

#include <functional>

// The bundle assembled from build/ui at build time, linked in by resource_blob.cpp.
extern "C" const char velora_ui_bundle_start[];
extern "C" const char velora_ui_bundle_end[];

namespace velora::platform {
namespace {

constexpr std::string_view kRoot = "/com/velora/desktop/ui/";

std::string resource_path(std::string_view path) {
  return std::string(kRoot) + std::string(path);
}

}  // namespace

GResourceFiles::GResourceFiles() {
  GBytes* data = g_bytes_new_static(
      velora_ui_bundle_start, static_cast<gsize>(velora_ui_bundle_end - velora_ui_bundle_start));
  resource_ = g_resource_new_from_data(data, nullptr);
  g_bytes_unref(data);
  if (resource_ == nullptr) return;

  const std::function<void(const std::string&)> walk = [&](const std::string& folder) {
    gchar** children = g_resource_enumerate_children(
        resource_, (std::string(kRoot) + folder).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (children == nullptr) return;
    for (gchar** child = children; *child != nullptr; ++child) {
      const std::string path = folder + *child;
      if (path.ends_with('/')) {
        walk(path);
      } else {
        paths_.push_back(path);
      }
    }
    g_strfreev(children);
  };
  walk("");
}

GResourceFiles::~GResourceFiles() {
  if (resource_ != nullptr) g_resource_unref(resource_);
}

GBytes* GResourceFiles::bytes(std::string_view path) const {
  if (resource_ == nullptr) return nullptr;
  return g_resource_lookup_data(resource_, resource_path(path).c_str(),
                                G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
}

std::optional<std::string_view> GResourceFiles::read(std::string_view path) const {
  GBytes* data = bytes(path);
  if (data == nullptr) return std::nullopt;
  // Uncompressed entries point into the program's own read-only data, which outlives us.
  gsize size = 0;
  const auto* start = static_cast<const char*>(g_bytes_get_data(data, &size));
  const std::string_view view(start, size);
  g_bytes_unref(data);
  return view;
}

std::optional<std::string> GResourceFiles::find_by_name(std::string_view file_name) const {
  for (const auto& path : paths_) {
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string::npos
                                      ? std::string_view(path)
                                      : std::string_view(path).substr(slash + 1);
    if (name == file_name) return path;
  }
  return std::nullopt;
}

}  // namespace velora::platform
