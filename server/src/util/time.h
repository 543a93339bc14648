// Wall-clock time in microseconds since 1970-01-01 UTC, and its text forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velora {

using Micros = int64_t;
constexpr Micros kSecond = 1'000'000;

Micros now_micros();

// ISO 8601 date and time as the database accepts it: "2024-05-01T12:34:56.789Z", a space
// instead of "T", an offset "+03:00"/"+0300"/"+03", or no offset (UTC). Fractions beyond
// microseconds are rounded.
std::optional<Micros> parse_timestamp(std::string_view text);
// The database's JSON form: "2024-05-01T12:34:56.789+00:00" (fraction without trailing zeros).
std::string format_timestamp(Micros t);
// "Wed, 01 May 2024 12:34:56 +0000" for mail headers.
std::string format_mail_date(Micros t);
// "20240501T123456.789012Z": sorts in time order as text.
std::string format_compact(Micros t);

}  // namespace velora
