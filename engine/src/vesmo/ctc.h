// CTC readings of the encoder's per-frame log-probabilities (T x V, row-major).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "velora/result.h"

namespace velora::vesmo {

// Log of zero throughout the search.
inline constexpr double kNeg = -1e30;

// Best token per frame (lowest id on a tie); repeats merged, blanks dropped.
std::vector<int32_t> ctc_greedy_ids(std::span<const float> logp, int T, int V, int32_t blank);

// Negative log-likelihood of `seq` under the CTC alignment model; +infinity when impossible.
double ctc_nll(std::span<const float> logp, int T, int V, std::span<const int32_t> seq,
               int32_t blank);

// The shape checks of both functions above: logp holds T x V values and every id is below V.
Status check_ctc_input(std::span<const float> logp, int64_t T, int64_t V,
                       std::span<const int32_t> seq, int64_t blank);

}  // namespace velora::vesmo
