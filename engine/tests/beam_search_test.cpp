#include "vesmo/beam_search.h"

#include <gtest/gtest.h>

#include <functional>

namespace velora::vesmo {
namespace {

constexpr int kV = 20;
constexpr int32_t kEos = 3;
constexpr int32_t kEn = 5;
constexpr int32_t kCased = 7;

SpecialTokens tokens() {
  SpecialTokens sp;
  sp.pad = 0;
  sp.bos = 2;
  sp.eos = kEos;
  sp.cased = kCased;
  sp.languages = {4, 5, 6};
  sp.control = {4, 5, 6, 7, 8};
  return sp;
}

// CTC log-probabilities over T frames reading `seq`: one frame per token, blanks between.
std::vector<float> ctc_reading(int T, const std::vector<int32_t>& seq) {
  std::vector<float> logp(static_cast<std::size_t>(T) * kV, -6.0f);
  for (int t = 0; t < T; ++t) {
    const std::size_t index = static_cast<std::size_t>(t) / 2;
    const int32_t token = t % 2 == 1 && index < seq.size() ? seq[index] : 0;
    logp[static_cast<std::size_t>(t) * kV + token] = -0.05f;
  }
  return logp;
}

// The decoder stand-in: logits for the next token given a row's valid tokens.
using Script = std::function<void(std::span<const int32_t> row, std::span<float> logits)>;

SearchResult run(BeamSearch& search, const Script& script,
                 std::vector<std::vector<int32_t>>* rows_after_step = nullptr) {
  while (search.running()) {
    const int K = search.rows();
    std::vector<float> logits(static_cast<std::size_t>(K) * kV, 0.0f);
    for (int k = 0; k < K; ++k) {
      script(
          search.tokens().subspan(static_cast<std::size_t>(k) * search.stride(), search.length()),
          std::span<float>(logits).subspan(static_cast<std::size_t>(k) * kV, kV));
    }
    const Status fed = search.feed(logits);
    EXPECT_TRUE(fed.ok()) << (fed.ok() ? "" : fed.error());
    if (!fed.ok()) break;
    if (rows_after_step) {
      for (int k = 0; k < K; ++k) {
        rows_after_step->emplace_back(
            search.tokens().begin() + static_cast<std::ptrdiff_t>(k) * search.stride(),
            search.tokens().begin() + static_cast<std::ptrdiff_t>(k) * search.stride() +
                search.length());
      }
    }
  }
  return search.finish();
}

// Says `text` one token per step after the prefix, then the end token.
Script saying(std::vector<int32_t> text, float margin = 8.0f) {
  return [text, margin](std::span<const int32_t> row, std::span<float> logits) {
    const std::size_t spoken = row.size() >= kPrefixLength ? row.size() - kPrefixLength : 0;
    const int32_t next = spoken < text.size() ? text[spoken] : kEos;
    for (int v = 0; v < kV; ++v) logits[v] = static_cast<float>(-(v % 5)) * 0.1f;
    logits[next] += margin;
  };
}

TEST(BeamSearch, StepLimitFollowsEncoderLengthAndCtcReading) {
  std::vector<int32_t> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back(9 + i % 11);
  struct Case {
    int max_positions;
    double ctc_weight;
    int max_steps;
  } cases[] = {{448, 0.3, 42}, {448, 0.0, 43}, {10, 0.3, 8}, {0, 0.3, 42}, {3, 0.3, 2}};
  for (const Case& c : cases) {
    BeamSearch search(tokens(), c.max_positions);
    ASSERT_TRUE(search.begin(ctc_reading(100, twenty), 100, kV, {5, kEn, c.ctc_weight}).ok());
    EXPECT_EQ(search.max_steps(), c.max_steps) << c.max_positions << " " << c.ctc_weight;
    EXPECT_EQ(search.stride(), c.max_steps + 2);
  }
}

TEST(BeamSearch, ForcedLanguageKeepsOnlyRowZeroLiveForTheFirstTwoSteps) {
  BeamSearch search(tokens(), 448);
  ASSERT_TRUE(search.begin(ctc_reading(40, {9, 10, 11}), 40, kV, {5, kEn, 0.3}).ok());
  std::vector<std::vector<int32_t>> rows;
  const SearchResult result = run(search, saying({9, 10, 11}), &rows);
  ASSERT_GE(rows.size(), 15u);
  using Row = std::vector<int32_t>;
  // Step 0: the other rows are filled, on ties, from row 0's lowest token ids.
  EXPECT_EQ((std::vector<Row>(rows.begin(), rows.begin() + 5)),
            (std::vector<Row>{{2, kEn}, {2, 0}, {2, 1}, {2, 2}, {2, 3}}));
  EXPECT_EQ(
      (std::vector<Row>(rows.begin() + 5, rows.begin() + 10)),
      (std::vector<Row>{{2, kEn, kCased}, {2, kEn, 0}, {2, kEn, 1}, {2, kEn, 2}, {2, kEn, 3}}));
  for (std::size_t i = 10; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][1], kEn);
    EXPECT_EQ(rows[i][2], kCased);
  }
  EXPECT_EQ(result.ids, (std::vector<int32_t>{9, 10, 11}));
  EXPECT_EQ(result.language, kEn);
  EXPECT_LT(search.steps_done(), search.max_steps());  // every row finished early
}

TEST(BeamSearch, WithoutALanguageTheDecoderChoosesAmongLanguageTokens) {
  BeamSearch search(tokens(), 448);
  ASSERT_TRUE(search.begin(ctc_reading(40, {9}), 40, kV, {3, -1, 0.3}).ok());
  const Script prefers_mix = [](std::span<const int32_t> row, std::span<float> logits) {
    saying({9})(row, logits);
    if (row.size() == 1) {
      logits[6] = 5.0f;
      logits[12] = 9.0f;  // not a language token: masked away
    }
  };
  const SearchResult result = run(search, prefers_mix);
  EXPECT_EQ(result.language, 6);
  EXPECT_EQ(result.ids, std::vector<int32_t>{9});
}

TEST(BeamSearch, EmptyCtcReadingRejectsALongerHypothesis) {
  struct Case {
    std::vector<int32_t> said;
    std::vector<int32_t> want;
  } cases[] = {{{9, 10}, {}}, {{9}, {9}}, {{}, {}}};
  for (const Case& c : cases) {
    BeamSearch search(tokens(), 448);
    ASSERT_TRUE(search.begin(ctc_reading(30, {}), 30, kV, {4, kEn, 0.3}).ok());
    EXPECT_EQ(search.max_steps(), 6);  // runaway bound 4, plus two forced steps
    EXPECT_EQ(run(search, saying(c.said)).ids, c.want) << c.said.size();
  }
}

TEST(BeamSearch, FallsBackToTheCtcReadingWhenEveryRowRunsAway) {
  const Script stuck = [](std::span<const int32_t>, std::span<float> logits) {
    std::fill(logits.begin(), logits.end(), -1000.0f);
    logits[9] = 0.0f;
  };
  BeamSearch search(tokens(), 448);
  ASSERT_TRUE(search.begin(ctc_reading(30, {11, 12, 13}), 30, kV, {3, kEn, 0.3}).ok());
  EXPECT_EQ(run(search, stuck).ids, (std::vector<int32_t>{11, 12, 13}));

  // Without CTC weight there is no guard: the best row stands.
  BeamSearch plain(tokens(), 448);
  ASSERT_TRUE(plain.begin(ctc_reading(30, {11, 12, 13}), 30, kV, {3, kEn, 0.0}).ok());
  EXPECT_EQ(run(plain, stuck).ids, std::vector<int32_t>(18, 9));
}

TEST(BeamSearch, CtcWeightRescoresTheFinishedRows) {
  const Script close = [](std::span<const int32_t> row, std::span<float> logits) {
    std::fill(logits.begin(), logits.end(), -10.0f);
    if (row.size() == kPrefixLength) {
      logits[9] = 1.0f;
      logits[10] = 0.8f;
    } else {
      logits[kEos] = 5.0f;
    }
    if (row.size() < kPrefixLength) logits[kEn] = logits[kCased] = 0.0f;
  };
  for (const auto& [weight, want] : {std::pair{0.0, 9}, std::pair{0.3, 10}}) {
    BeamSearch search(tokens(), 448);
    ASSERT_TRUE(search.begin(ctc_reading(12, {10}), 12, kV, {2, kEn, weight}).ok());
    EXPECT_EQ(run(search, close).ids, std::vector<int32_t>{want}) << weight;
  }
}

TEST(BeamSearch, RefusesTokenIdsOutsideTheVocabularyAndBadShapes) {
  SpecialTokens wide = tokens();
  wide.cased = kV;
  BeamSearch search(wide, 448);
  EXPECT_EQ(search.begin(ctc_reading(10, {}), 10, kV, {5, kEn, 0.3}).error(),
            "engine.json: belirteç kimliği sözlük dışında (20/20)");
  BeamSearch good(tokens(), 448);
  EXPECT_FALSE(good.begin(ctc_reading(10, {}), 10, kV, {0, kEn, 0.3}).ok());
  EXPECT_FALSE(good.begin(ctc_reading(10, {}), 10, kV, {65, kEn, 0.3}).ok());
  EXPECT_FALSE(good.begin(ctc_reading(10, {}), 10, kV, {5, kV, 0.3}).ok());
  EXPECT_FALSE(good.begin(ctc_reading(10, {}), 11, kV, {5, kEn, 0.3}).ok());
  ASSERT_TRUE(good.begin(ctc_reading(10, {}), 10, kV, {5, kEn, 0.3}).ok());
  EXPECT_FALSE(good.feed(std::vector<float>(4 * kV)).ok());
}

}  // namespace
}  // namespace velora::vesmo
