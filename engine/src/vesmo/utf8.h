// UTF-8 text as the web platform reads it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vesmo {

// Appends `bytes` decoded as UTF-8 the way TextDecoder does: every maximal invalid subpart
// becomes U+FFFD, so the result is always valid UTF-8.
void appendDecodedUtf8(std::string& out, std::span<const uint8_t> bytes);
std::string decodeUtf8(std::span<const uint8_t> bytes);

// Strips the white space and line terminators that String.prototype.trim strips; `text` must be
// valid UTF-8.
std::string_view trimWhiteSpace(std::string_view text);

}  // namespace vesmo
