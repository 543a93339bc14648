#include "app/text.h"

#include <glib.h>

#include <algorithm>
#include <array>

namespace velora::text {
namespace {

constexpr std::array<gunichar, 25> kWhiteSpace = {
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680,
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
    0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};

bool is_white_space(gunichar c) {
  return std::find(kWhiteSpace.begin(), kWhiteSpace.end(), c) != kWhiteSpace.end();
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

}  // namespace

bool is_utf8(std::string_view bytes) {
  return g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
}

std::string lower(std::string_view utf8) {
  if (!is_utf8(utf8)) return std::string(utf8);
  gchar* folded = g_utf8_strdown(utf8.data(), static_cast<gssize>(utf8.size()));
  std::string result(folded);
  g_free(folded);
  return result;
}

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

std::size_t find_ignoring_ascii_case(std::string_view text, std::string_view needle,
                                     std::size_t from) {
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    if (starts_with_ignoring_ascii_case(text.substr(i), needle)) return i;
  }
  return std::string_view::npos;
}

std::string_view trim_white_space(std::string_view utf8) {
  const char* begin = utf8.data();
  const char* end = begin + utf8.size();
  while (begin < end && is_white_space(g_utf8_get_char(begin))) {
    begin = g_utf8_next_char(begin);
  }
  while (end > begin) {
    const char* previous = g_utf8_find_prev_char(begin, end);
    if (previous == nullptr || !is_white_space(g_utf8_get_char(previous))) break;
    end = previous;
  }
  return {begin, static_cast<std::size_t>(end - begin)};
}

std::string_view without_leading_bom(std::string_view utf8) {
  while (utf8.starts_with(kBom)) utf8.remove_prefix(kBom.size());
  return utf8;
}

}  // namespace velora::text
