// Reading and writing whole files, with the system's own error texts.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "velora/result.h"

namespace velora {

// Error texts are the system's own descriptions (as GLib words them), for the page to show.
Result<std::string> read_file(const std::filesystem::path& path);

// Replaces the file in place (the user chose this path; a link there is followed).
Status write_file(const std::filesystem::path& path, std::string_view bytes);

// Replaces the file through a temporary sibling so that a reader never sees half a file.
Status write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace velora
