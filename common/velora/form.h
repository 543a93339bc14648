// URL query strings and form bodies ("a=1&b=x+y"): decoding, parsing in order, and encoding.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velora/hex.h"

namespace velora {

using QueryParams = std::vector<std::pair<std::string, std::string>>;

// Percent-decoding; invalid escapes stay as written. The result is bytes: it need not be UTF-8.
// In a query or form component "+" is a space; in a path it is itself.
inline std::string percent_decode(std::string_view s, bool plus_is_space) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '+' && plus_is_space) {
      out += ' ';
    } else if (c == '%' && i + 2 < s.size() && hex_digit_value(s[i + 1]) >= 0 &&
               hex_digit_value(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit_value(s[i + 1]) * 16 + hex_digit_value(s[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

inline std::string form_decode(std::string_view s) {
  return percent_decode(s, true);
}

// "a=1&b=2" into decoded pairs, in order; a part without "=" has an empty value.
inline QueryParams parse_form(std::string_view text) {
  QueryParams out;
  while (!text.empty()) {
    auto amp = text.find('&');
    std::string_view part = text.substr(0, amp);
    if (!part.empty()) {
      auto eq = part.find('=');
      if (eq == std::string_view::npos) {
        out.emplace_back(form_decode(part), "");
      } else {
        out.emplace_back(form_decode(part.substr(0, eq)), form_decode(part.substr(eq + 1)));
      }
    }
    if (amp == std::string_view::npos) break;
    text.remove_prefix(amp + 1);
  }
  return out;
}

// Encodes everything except unreserved characters (A-Z a-z 0-9 - . _ ~).
inline std::string percent_encode(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size() * 3);
  for (unsigned char c : s) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace velora
