// The ZIP subset of NPZ archives: members found through the central directory.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "velora/result.h"

namespace velora::vesmo {

inline constexpr uint16_t kZipStored = 0;
inline constexpr uint16_t kZipDeflated = 8;

struct ZipMember {
  std::string name;
  uint16_t method = kZipStored;
  std::span<const uint8_t> data;  // the member's bytes as stored in the archive
};

// Lists the members in central-directory order; every range lies inside `archive`. Fails on a
// method other than stored or deflated.
Result<std::vector<ZipMember>> list_zip_members(std::span<const uint8_t> archive);

}  // namespace velora::vesmo
