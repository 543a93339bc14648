// NPY arrays of little-endian 32- or 64-bit floats in C order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "velora/result.h"

namespace velora::vesmo {

struct NpyArray {
  enum class Type { Float32, Float64 };
  Type type = Type::Float32;
  std::vector<int64_t> shape;  // empty for a scalar
  std::vector<float> f32;      // filled when type is Float32
  std::vector<double> f64;     // filled when type is Float64

  std::size_t count() const { return type == Type::Float32 ? f32.size() : f64.size(); }
  std::vector<double> to_double() const;
  std::vector<float> to_float() const;
};

// The header is outside input: shapes whose data would run past the buffer fail.
Result<NpyArray> parse_npy(std::span<const uint8_t> bytes);

// A version 1.0 header followed by the data, as numpy writes a C-order <f4 array.
std::vector<uint8_t> write_npy_float32(std::span<const float> data, std::span<const int64_t> shape);

}  // namespace velora::vesmo
