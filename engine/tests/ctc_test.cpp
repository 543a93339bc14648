#include "vesmo/ctc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "vesmo/log_softmax.h"
#include "vesmo/runaway.h"

namespace velora::vesmo {
namespace {

// Normalised random log-probabilities, T x V.
std::vector<float> random_logp(int T, int V, std::mt19937& rng) {
  std::normal_distribution<double> normal(0.0, 1.5);
  std::vector<float> logp(static_cast<std::size_t>(T) * V);
  for (int t = 0; t < T; ++t) {
    std::vector<double> z(V);
    double sum = 0;
    for (double& v : z) sum += std::exp(v = normal(rng));
    for (int v = 0; v < V; ++v) logp[t * V + v] = static_cast<float>(z[v] - std::log(sum));
  }
  return logp;
}

// Sums every frame-level path whose collapse (merge repeats, drop blanks) is `seq`.
double brute_force_nll(const std::vector<float>& logp, int T, int V,
                       const std::vector<int32_t>& seq) {
  double total = 0;
  std::vector<int> path(T, 0);
  for (long code = 0; code < std::lround(std::pow(V, T)); ++code) {
    long c = code;
    for (int t = 0; t < T; ++t, c /= V) path[t] = static_cast<int>(c % V);
    std::vector<int32_t> collapsed;
    for (int t = 0; t < T; ++t) {
      if (path[t] != 0 && (t == 0 || path[t] != path[t - 1])) collapsed.push_back(path[t]);
    }
    if (collapsed != seq) continue;
    double log_prob = 0;
    for (int t = 0; t < T; ++t) log_prob += logp[t * V + path[t]];
    total += std::exp(log_prob);
  }
  return total > 0 ? -std::log(total) : std::numeric_limits<double>::infinity();
}

TEST(CtcNll, AgreesWithBruteForceOnTinyInputs) {
  std::mt19937 rng(3);
  const std::vector<std::vector<int32_t>> sequences = {{},     {1},       {2, 1},
                                                       {1, 1}, {1, 2, 1}, {2, 2, 2}};
  for (int T = 1; T <= 6; ++T) {
    const auto logp = random_logp(T, 3, rng);
    for (const auto& seq : sequences) {
      const double got = ctc_nll(logp, T, 3, seq, 0);
      // The search's contract: fewer than N + 1 frames count as impossible.
      if (static_cast<std::size_t>(T) < seq.size() + 1) {
        EXPECT_TRUE(std::isinf(got));
        continue;
      }
      const double want = brute_force_nll(logp, T, 3, seq);
      if (std::isinf(want)) {
        EXPECT_TRUE(std::isinf(got) || got > 1e20) << "T=" << T << " len=" << seq.size();
      } else {
        EXPECT_NEAR(got, want, 1e-9 * std::max(1.0, want)) << "T=" << T << " len=" << seq.size();
      }
    }
  }
}

TEST(CtcNll, TooFewFramesIsImpossible) {
  std::mt19937 rng(5);
  const auto logp = random_logp(2, 3, rng);
  EXPECT_TRUE(std::isinf(ctc_nll(logp, 2, 3, std::vector<int32_t>{1, 2}, 0)));
  EXPECT_TRUE(std::isfinite(ctc_nll(logp, 2, 3, std::vector<int32_t>{1}, 0)));
}

TEST(CtcGreedy, MergesRepeatsDropsBlanksAndTakesTheLowestIdOnATie) {
  // Frame winners: 1, 1, 0 (blank), 1, 2 (tie with 3), 2.
  const std::vector<float> logp = {
      -5, -1, -3, -4,  //
      -5, -1, -3, -4,  //
      -1, -5, -3, -4,  //
      -5, -1, -3, -4,  //
      -5, -4, -1, -1,  //
      -5, -4, -1, -2,
  };
  EXPECT_EQ(ctc_greedy_ids(logp, 6, 4, 0), (std::vector<int32_t>{1, 1, 2}));
}

TEST(CtcInput, IdsOutsideTheVocabularyAndShortArraysAreRefused) {
  const std::vector<float> logp(12, -1.0f);
  EXPECT_TRUE(check_ctc_input(logp, 3, 4, std::vector<int32_t>{3}, 0).ok());
  EXPECT_FALSE(check_ctc_input(logp, 4, 4, {}, 0).ok());
  EXPECT_FALSE(check_ctc_input(logp, 3, 4, std::vector<int32_t>{4}, 0).ok());
  EXPECT_FALSE(check_ctc_input(logp, 3, 4, {}, -1).ok());
}

TEST(Runaway, BoundsAndRepetition) {
  EXPECT_EQ(runaway_bound(20), 40);
  EXPECT_EQ(runaway_bound(5), 11);
  EXPECT_EQ(runaway_bound(0), 4);
  EXPECT_EQ(runaway_bound(8), 22);
  using Seq = std::vector<int32_t>;
  struct Case {
    Seq seq;
    int64_t ctc_length;
    bool runaway;
  } cases[] = {
      {Seq(6, 9), 20, true},
      {Seq(5, 9), 20, false},
      {{1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}, 20, true},
      {{7, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 8}, 20, false},
      {{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}, 20, true},
      {Seq(12, 0), 0, true},
      {{1, 2, 3, 4}, 0, false},
      {{1, 2, 3, 4, 5}, 0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_runaway(c.seq, c.ctc_length), c.runaway);
}

TEST(LogSoftmax32, RoundsWhereTheReferenceStores) {
  const std::vector<float> logits = {0.0f, static_cast<float>(std::log(3.0))};
  std::vector<float> out(2), scratch(2);
  log_softmax32(logits, out, scratch);
  const double m = logits[1];
  const float e0 = static_cast<float>(std::exp(logits[0] - m));
  const float sum = static_cast<float>(static_cast<double>(e0) + 1.0);
  EXPECT_EQ(out[0], static_cast<float>(logits[0] - m - std::log(static_cast<double>(sum))));
  EXPECT_EQ(out[1], static_cast<float>(-std::log(static_cast<double>(sum))));

  const std::vector<float> flat(1000, 2.0f);
  std::vector<float> flat_out(1000), flat_scratch(1000);
  log_softmax32(flat, flat_out, flat_scratch);
  EXPECT_EQ(flat_out[0], static_cast<float>(-std::log(1000.0)));
}

}  // namespace
}  // namespace velora::vesmo
