// The page /_dev/mail: the outbox, newest first, for signing in on one machine without mail.
#pragma once

#include <filesystem>
#include <string>

namespace velora {

std::string outbox_page(const std::filesystem::path& outbox_dir);

}  // namespace velora
