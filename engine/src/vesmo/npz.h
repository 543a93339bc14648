// NPZ archives read natively: deflated members are inflated with zlib.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "velora/result.h"

namespace velora::vesmo {

// A member's bytes: a view into the archive when stored, its own buffer when inflated.
class ZipEntry {
 public:
  explicit ZipEntry(std::span<const uint8_t> stored) : view_(stored) {}
  explicit ZipEntry(std::vector<uint8_t> inflated) : inflated_(std::move(inflated)) {}

  std::span<const uint8_t> bytes() const { return inflated_ ? *inflated_ : view_; }

 private:
  std::span<const uint8_t> view_;
  std::optional<std::vector<uint8_t>> inflated_;
};

using ZipEntries = std::map<std::string, ZipEntry>;

// Member name to bytes; a later member of the same name replaces an earlier one.
Result<ZipEntries> unzip_entries(std::span<const uint8_t> archive);

Result<std::vector<uint8_t>> inflate_raw(std::span<const uint8_t> deflated);

}  // namespace velora::vesmo
