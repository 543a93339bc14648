#include "vesmo/ctc.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velora::vesmo {
namespace {

constexpr double kHalfNeg = kNeg / 2;

// log(exp(a) + exp(b) + exp(c)) where b and c count only above NEG/2 and `own` always counts.
double log_sum3(double own, double prev, double skip) {
  const double m = std::max({own, prev, skip});
  if (m <= kHalfNeg) return kNeg;
  double sum = std::exp(own - m);
  if (prev > kHalfNeg) sum += std::exp(prev - m);
  if (skip > kHalfNeg) sum += std::exp(skip - m);
  return m + std::log(sum);
}

}  // namespace

Status check_ctc_input(std::span<const float> logp, int64_t T, int64_t V,
                       std::span<const int32_t> seq, int64_t blank) {
  if (T < 1 || V < 1 || static_cast<uint64_t>(T) > logp.size() / static_cast<uint64_t>(V)) {
    return fail("ctc: log-olasılık boyutu uyumsuz");
  }
  const auto outside = [V](int64_t id) { return id < 0 || id >= V; };
  if (outside(blank) || std::any_of(seq.begin(), seq.end(), outside)) {
    return fail("ctc: belirteç kimliği sözlük dışında");
  }
  return Done{};
}

std::vector<int32_t> ctc_greedy_ids(std::span<const float> logp, int T, int V, int32_t blank) {
  std::vector<int32_t> ids;
  int32_t previous = -1;
  for (int t = 0; t < T; ++t) {
    const float* row = logp.data() + static_cast<std::size_t>(t) * V;
    int32_t best = 0;
    for (int v = 1; v < V; ++v) {
      if (row[v] > row[best]) best = v;
    }
    if (best != previous && best != blank) ids.push_back(best);
    previous = best;
  }
  return ids;
}

double ctc_nll(std::span<const float> logp, int T, int V, std::span<const int32_t> seq,
               int32_t blank) {
  const auto at = [&](int t, int32_t token) {
    return static_cast<double>(logp[static_cast<std::size_t>(t) * V + token]);
  };
  const std::size_t n = seq.size();
  if (n == 0) {
    double sum = 0.0;
    for (int t = 0; t < T; ++t) sum += at(t, blank);
    return -sum;
  }
  if (static_cast<std::size_t>(T) < n + 1) return std::numeric_limits<double>::infinity();

  const std::size_t states = 2 * n + 1;
  std::vector<int32_t> token(states, blank);
  for (std::size_t i = 0; i < n; ++i) token[2 * i + 1] = seq[i];
  std::vector<bool> can_skip(states, false);
  for (std::size_t s = 2; s < states; ++s) {
    can_skip[s] = token[s] != blank && token[s] != token[s - 2];
  }

  std::vector<double> alpha(states, kNeg);
  std::vector<double> next(states);
  alpha[0] = at(0, token[0]);
  alpha[1] = at(0, token[1]);
  for (int t = 1; t < T; ++t) {
    for (std::size_t s = 0; s < states; ++s) {
      const double prev = s >= 1 ? alpha[s - 1] : kNeg;
      const double skip = can_skip[s] ? alpha[s - 2] : kNeg;
      next[s] = log_sum3(alpha[s], prev, skip) + at(t, token[s]);
    }
    alpha.swap(next);
  }
  const double end = log_sum3(alpha[states - 1], alpha[states - 2], kNeg);
  return end > kHalfNeg ? -end : std::numeric_limits<double>::infinity();
}

}  // namespace velora::vesmo
