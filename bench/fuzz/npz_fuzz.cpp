// libFuzzer target: NPZ archives (central directory, local headers, inflation) and the NPY
// arrays inside them.
#include <cstddef>
#include <cstdint>

#include "vesmo/npy.h"
#include "vesmo/npz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto entries = velora::vesmo::unzip_entries({data, size});
  if (!entries) return 0;
  for (const auto& [name, entry] : *entries) {
    const auto array = velora::vesmo::parse_npy(entry.bytes());
    if (array) (void)array->to_double();
  }
  return 0;
}
