#include "app/text.h"

#include <glib.h>

#include "velora/text.h"

namespace velora::text {
namespace {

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

std::size_t find_ignoring_ascii_case(std::string_view text, std::string_view needle,
                                     std::size_t from) {
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    if (starts_with_ascii_ci(text.substr(i), needle)) return i;
  }
  return std::string_view::npos;
}

std::string_view without_leading_bom(std::string_view utf8) {
  while (utf8.starts_with(kBom)) utf8.remove_prefix(kBom.size());
  return utf8;
}

}  // namespace velora::text
