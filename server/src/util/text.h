// Text helpers of the server's protocols: lists, markup, redirect patterns and e-mail addresses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "velora/text.h"

namespace velora {

std::vector<std::string_view> split(std::string_view s, char sep);

std::string html_escape(std::string_view s);

// Wildcards: "**" matches anything, "*" anything but "/", "?" one character other than "/".
bool glob_match(std::string_view pattern, std::string_view text);

// Trimmed and lower-cased; empty when it is not a plausible address (local@domain.tld, no
// spaces or control characters, at most 254 bytes).
std::string normalize_email(std::string_view email);

}  // namespace velora
