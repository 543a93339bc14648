// Log-probabilities of decoder logits, reproducing a 32-bit reference bit for bit: 64-bit
// arithmetic with explicit rounding to 32-bit where the reference stores its values.
#pragma once

#include <span>

namespace vesmo {

// `out` has the size of `logits`; `scratch` too (it holds the rounded exponentials).
void logSoftmax32(std::span<const float> logits, std::span<float> out, std::span<float> scratch);

}  // namespace vesmo
