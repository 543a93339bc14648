// libFuzzer target: NPZ archives (central directory, local headers, inflation) and the NPY
// arrays inside them.
#include <cstddef>
#include <cstdint>

#include "vesmo/npy.h"
#include "vesmo/npz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto entries = vesmo::unzipEntries({data, size});
  if (!entries) return 0;
  for (const auto& [name, entry] : *entries) {
    const auto array = vesmo::parseNpy(entry.bytes());
    if (array) (void)array->toDouble();
  }
  return 0;
}
