// Text helpers of the server's protocols: lists, query strings and forms, markup, redirect
// patterns and e-mail addresses.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velora/text.h"

namespace velora {

std::vector<std::string_view> split(std::string_view s, char sep);

// Percent-decoding of a query or form component ("+" is a space); invalid escapes stay as written.
std::string form_decode(std::string_view s);
// Encodes everything except unreserved characters (A-Z a-z 0-9 - . _ ~).
std::string percent_encode(std::string_view s);
using QueryParams = std::vector<std::pair<std::string, std::string>>;

// "a=1&b=2" into decoded pairs, in order.
QueryParams parse_form(std::string_view body);

std::string html_escape(std::string_view s);

// Wildcards: "**" matches anything, "*" anything but "/", "?" one character other than "/".
bool glob_match(std::string_view pattern, std::string_view text);

// Trimmed and lower-cased; empty when it is not a plausible address (local@domain.tld, no
// spaces or control characters, at most 254 bytes).
std::string normalize_email(std::string_view email);

}  // namespace velora
