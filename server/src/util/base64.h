// Base64 in its standard and URL-safe (unpadded) alphabets.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velora {

std::string base64_encode(std::string_view bytes);
std::string base64url_encode(std::string_view bytes);
// Accepts the URL-safe alphabet with or without padding; nullopt on any other character.
std::optional<std::string> base64url_decode(std::string_view text);

}  // namespace velora
