// The product's name, identifier and version.
#pragma once

#include <string_view>

namespace velora::identity {

inline constexpr std::string_view kProductName = "Velora";
// Names the per-user local folder of the web views (print and sign-in data folders).
inline constexpr std::string_view kIdentifier = "com.velora.desktop";
inline constexpr std::string_view kVersion = "1.0.0";

}  // namespace velora::identity
