// Text checks and case rules of the host: UTF-8, Unicode lower case, markup keywords, BOMs.
#pragma once

#include <string>
#include <string_view>

namespace velora::text {

bool is_utf8(std::string_view bytes);

// Unicode lower case (for name and path comparisons that ignore case); bytes that are not
// UTF-8 stay as they are.
std::string lower(std::string_view utf8);

// ASCII-only case folding, for markup keywords (positions stay those of the given text).
std::size_t find_ignoring_ascii_case(std::string_view text, std::string_view needle,
                                     std::size_t from = 0);

// Drops a leading run of U+FEFF (byte-order marks) before JSON parsing.
std::string_view without_leading_bom(std::string_view utf8);

}  // namespace velora::text
