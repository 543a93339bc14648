// UTF-8 text as the web platform reads it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velora::vesmo {

// Appends `bytes` decoded as UTF-8 the way TextDecoder does: every maximal invalid subpart
// becomes U+FFFD, so the result is always valid UTF-8.
void append_decoded_utf8(std::string& out, std::span<const uint8_t> bytes);
std::string decode_utf8(std::span<const uint8_t> bytes);

}  // namespace velora::vesmo
