#include "vesmo/log_softmax.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velora::vesmo {
namespace {

// Pairwise sum: up to 8 values in order, longer ranges as the rounded sum of two halves.
float pairwise_sum(const float* values, std::size_t n) {
  if (n <= 8) {
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) sum += values[i];
    return static_cast<float>(sum);
  }
  const std::size_t half = n / 2;
  const float first = pairwise_sum(values, half);
  const float rest = pairwise_sum(values + half, n - half);
  return static_cast<float>(static_cast<double>(first) + static_cast<double>(rest));
}

}  // namespace

void log_softmax32(std::span<const float> logits, std::span<float> out, std::span<float> scratch) {
  double m = -std::numeric_limits<double>::infinity();
  for (const float logit : logits) m = std::max<double>(m, logit);
  for (std::size_t v = 0; v < logits.size(); ++v) {
    scratch[v] = static_cast<float>(std::exp(static_cast<double>(logits[v]) - m));
  }
  const double log_sum = std::log(static_cast<double>(pairwise_sum(scratch.data(), logits.size())));
  for (std::size_t v = 0; v < logits.size(); ++v) {
    out[v] = static_cast<float>(static_cast<double>(logits[v]) - m - log_sum);
  }
}

}  // namespace velora::vesmo
