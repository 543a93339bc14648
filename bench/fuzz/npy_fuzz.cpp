// libFuzzer target: NPY headers and data, and the model tables built from them.
#include <cstddef>
#include <cstdint>

#include "vesmo/fbank.h"
#include "vesmo/model_tables.h"
#include "vesmo/npy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  if (const auto array = velora::vesmo::parse_npy(bytes)) (void)array->to_float();
  // The same bytes as every member: shapes that pass the table checks must be safe to use.
  velora::vesmo::ModelTables tables;
  if (velora::vesmo::read_fbank_tables(bytes, bytes, tables)) {
    if (auto fbank = velora::vesmo::Fbank::create(tables))
      (void)fbank->compute(std::vector<float>(800));
  }
  (void)velora::vesmo::read_pass_tables(bytes, bytes, tables);
  return 0;
}
