// Trimming and ASCII case rules for text: ASCII white space for protocol text (headers, query
// values, addresses), and white space by code point for UTF-8 text people typed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velora {

// Space, tab, CR, LF, form feed and vertical tab around the text go.
constexpr std::string_view trim_ascii(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  auto begin = s.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return {};
  auto end = s.find_last_not_of(kSpace);
  return s.substr(begin, end - begin + 1);
}

inline std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

constexpr bool equals_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

constexpr bool starts_with_ascii_ci(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ascii_ci(text.substr(0, prefix.size()), prefix);
}

// The Unicode White_Space property.
constexpr bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// What JavaScript's String.prototype.trim strips: white space and line terminators, U+FEFF
// included and U+0085 not.
constexpr bool is_js_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

namespace text_detail {

inline constexpr char32_t kNotACodePoint = 0xFFFFFFFF;

// The code point encoded by exactly `length` bytes at `pos`, or kNotACodePoint when they are
// not a well-formed sequence of that length.
constexpr char32_t code_point_at(std::string_view s, size_t pos, size_t length) {
  if (pos + length > s.size()) return kNotACodePoint;
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  unsigned char lead = byte(0);
  size_t expected = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
  if (expected != length) return kNotACodePoint;
  char32_t c = length == 1   ? lead
               : length == 2 ? lead & 0x1F
               : length == 3 ? lead & 0x0F
                             : lead & 0x07;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return kNotACodePoint;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kNotACodePoint;
  return c;
}

}  // namespace text_detail

// `utf8` without the code points `is_space` names at either end. Trimming stops at bytes that
// are not UTF-8, so any text is safe to pass.
template <class IsSpace>
constexpr std::string_view trim_code_points(std::string_view utf8, IsSpace is_space) {
  using text_detail::code_point_at;
  size_t begin = 0;
  while (begin < utf8.size()) {
    auto lead = static_cast<unsigned char>(utf8[begin]);
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = code_point_at(utf8, begin, length);
    if (c == text_detail::kNotACodePoint || !is_space(c)) break;
    begin += length;
  }
  size_t end = utf8.size();
  while (end > begin) {
    size_t start = end - 1;
    while (start > begin && end - start < 4 &&
           (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80)
      --start;
    char32_t c = code_point_at(utf8, start, end - start);
    if (c == text_detail::kNotACodePoint || !is_space(c)) break;
    end = start;
  }
  return utf8.substr(begin, end - begin);
}

// Trimmed by the Unicode White_Space property (names people typed).
constexpr std::string_view trim_white_space(std::string_view utf8) {
  return trim_code_points(utf8, is_unicode_white_space);
}

// Trimmed as JavaScript trims, for text that must match what a page computes.
constexpr std::string_view trim_js_white_space(std::string_view utf8) {
  return trim_code_points(utf8, is_js_white_space);
}

}  // namespace velora
