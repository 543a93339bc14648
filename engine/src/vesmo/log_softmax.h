// Log-probabilities of decoder logits, reproducing a 32-bit reference bit for bit: 64-bit
// arithmetic with explicit rounding to 32-bit where the reference stores its values.
#pragma once

#include <span>

namespace velora::vesmo {

// `out` has the size of `logits`; `scratch` too (it holds the rounded exponentials).
void log_softmax32(std::span<const float> logits, std::span<float> out, std::span<float> scratch);

}  // namespace velora::vesmo
