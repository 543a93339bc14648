#include "rest/prefer.h"

#include "util/text.h"

namespace velora {

Preferences parse_prefer(std::string_view header) {
  Preferences p;
  for (auto item : split(header, ',')) {
    item = trim_ascii(item);
    if (item == "return=representation")
      p.return_mode = Preferences::Return::Representation;
    else if (item == "return=minimal")
      p.return_mode = Preferences::Return::Minimal;
    else if (item == "return=headers-only")
      p.return_mode = Preferences::Return::HeadersOnly;
    else if (item == "resolution=merge-duplicates")
      p.resolution = OnConflict::Merge;
    else if (item == "resolution=ignore-duplicates")
      p.resolution = OnConflict::Ignore;
    else if (item == "missing=default")
      p.missing_default = true;
  }
  return p;
}

}  // namespace velora
