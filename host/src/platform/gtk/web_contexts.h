// The web contexts of the main, print and sign-in web views.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

#include "platform/gtk/glib_handles.h"

namespace velora::platform::gtk {

// A web context whose storage and caches live in the given folders (created when missing; a
// folder that cannot be created is left to WebKit to report).
GObjectPtr<WebKitWebContext> new_web_context(const std::filesystem::path& data_folder,
                                             const std::filesystem::path& cache_folder);

// The main window's context: as above, with memory-pressure settings that make its web process
// release caches early.
GObjectPtr<WebKitWebContext> new_main_web_context(const std::filesystem::path& data_folder,
                                                  const std::filesystem::path& cache_folder);

}  // namespace velora::platform::gtk
