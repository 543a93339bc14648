// Which keys of an earlier version's data folder may be read.
#pragma once

#include <string_view>

namespace velora {

// 1 to 64 ASCII letters, digits, "_" or "-": nothing else is ever turned into a path.
bool is_legacy_key(std::string_view key);

}  // namespace velora
