// Message authentication and random values from OpenSSL; digests come from velora/sha256.h.
#pragma once

#include <string>
#include <string_view>

namespace velora {

std::string hmac_sha256(std::string_view key, std::string_view data);  // 32 raw bytes
bool constant_time_equal(std::string_view a, std::string_view b);

std::string random_bytes(size_t count);
// `count` characters drawn uniformly from `alphabet` (at most 256 characters).
std::string random_string(size_t count, std::string_view alphabet);
std::string random_digits(size_t count);
std::string uuid_v4();  // lower-case, hyphenated

}  // namespace velora
