#include "platform/gtk/web_contexts.h"

#include <system_error>

namespace velora::platform::gtk {
namespace {

GObjectPtr<WebKitWebsiteDataManager> new_data_manager(const std::filesystem::path& data_folder,
                                                      const std::filesystem::path& cache_folder) {
  std::error_code ignored;
  std::filesystem::create_directories(data_folder, ignored);
  std::filesystem::create_directories(cache_folder, ignored);
  auto manager =
      adopt(webkit_website_data_manager_new("base-data-directory", data_folder.c_str(),
                                            "base-cache-directory", cache_folder.c_str(), nullptr));
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager.get()),
      (data_folder / "cookies.sqlite").c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return manager;
}

}  // namespace

GObjectPtr<WebKitWebContext> new_web_context(const std::filesystem::path& data_folder,
                                             const std::filesystem::path& cache_folder) {
  const auto manager = new_data_manager(data_folder, cache_folder);
  return adopt(WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(), nullptr)));
}

GObjectPtr<WebKitWebContext> new_main_web_context(const std::filesystem::path& data_folder,
                                                  const std::filesystem::path& cache_folder) {
  const auto manager = new_data_manager(data_folder, cache_folder);
  // WebKit has no per-view memory target; these thresholds (shares of the default limit) make
  // the web process start releasing caches sooner than it would by default.
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_conservative_threshold(memory, 0.25);
  webkit_memory_pressure_settings_set_strict_threshold(memory, 0.4);
  auto context = adopt(
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager",
                                      manager.get(), "memory-pressure-settings", memory, nullptr)));
  webkit_memory_pressure_settings_free(memory);
  return context;
}

}  // namespace velora::platform::gtk
