// The Prefer header of a REST request ("return=representation, resolution=merge-duplicates").
#pragma once

#include <optional>
#include <string_view>

#include "storage/store.h"

namespace velora {

struct Preferences {
  enum class Return { Minimal, Representation, HeadersOnly } return_mode = Return::Minimal;
  std::optional<OnConflict> resolution;
  bool missing_default = false;
};

Preferences parse_prefer(std::string_view header);

}  // namespace velora
