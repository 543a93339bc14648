#include "vesmo/chunks.h"

#include <gtest/gtest.h>

#include <random>

namespace velora::vesmo {
namespace {

std::vector<float> noise(std::size_t n, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> level(0.05f, 0.5f);
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = (i % 2 ? 1 : -1) * level(rng);
  return out;
}

std::vector<Range> split(const std::vector<float>& audio) {
  auto ranges = chunks(audio);
  EXPECT_TRUE(ranges.ok());
  return ranges.ok() ? *ranges : std::vector<Range>{};
}

void expect_covers(const std::vector<Range>& ranges, std::size_t n) {
  ASSERT_FALSE(ranges.empty());
  EXPECT_EQ(ranges.front().begin, 0u);
  EXPECT_EQ(ranges.back().end, n);
  for (std::size_t i = 1; i < ranges.size(); ++i) EXPECT_EQ(ranges[i].begin, ranges[i - 1].end);
}

TEST(Chunks, ThirtySecondsIsOnePieceAndOneSampleMoreIsSplit) {
  EXPECT_EQ(split(noise(480000)), (std::vector<Range>{{0, 480000}}));
  const auto ranges = split(noise(480001));
  EXPECT_EQ(ranges.size(), 2u);
  expect_covers(ranges, 480001);
  EXPECT_EQ(split({}), (std::vector<Range>{{0, 0}}));
}

TEST(Chunks, SilenceCutsAtTheEarliestCandidateTwentyOneSecondsApart) {
  const auto ranges = split(std::vector<float>(70 * 16000, 0.0f));
  EXPECT_EQ(ranges, (std::vector<Range>{{0, 336000}, {336000, 672000}, {672000, 1120000}}));
}

TEST(Chunks, CutsInsideTheQuietestTwentyMilliseconds) {
  auto audio = noise(40 * 16000);
  // 100 ms of silence at 24 s: the first window wholly inside it is centred 160 samples in.
  std::fill(audio.begin() + 384000, audio.begin() + 385600, 0.0f);
  const auto ranges = split(audio);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].end, 384160u);
}

TEST(Chunks, EveryPieceButTheLastLastsTwentyOneToTwentyNineSeconds) {
  const auto audio = noise(150 * 16000, 7);
  const auto ranges = split(audio);
  expect_covers(ranges, audio.size());
  for (std::size_t i = 0; i + 1 < ranges.size(); ++i) {
    const std::size_t length = ranges[i].end - ranges[i].begin;
    EXPECT_GE(length, 336000u);
    EXPECT_LE(length, 463999u);
  }
  EXPECT_LE(ranges.back().end - ranges.back().begin, 480000u);
}

TEST(Chunks, RejectsSettingsThatCannotAdvance) {
  const auto audio = noise(1000);
  EXPECT_FALSE(chunks(audio, 0.0, 30, 4, 16000).ok());
  EXPECT_FALSE(chunks(audio, 25, 30, 4, 10).ok());
  EXPECT_FALSE(chunks(audio, 25, 20, 4, 16000).ok());
}

TEST(TailPad, AppendsFourHundredMillisecondsOfZerosToACopy) {
  const std::vector<float> piece = {0.25f, -0.5f};
  const auto padded = tail_pad(piece);
  ASSERT_EQ(padded.size(), 2 + kTailPadSamples);
  EXPECT_EQ(padded[0], 0.25f);
  EXPECT_EQ(padded[1], -0.5f);
  EXPECT_TRUE(std::all_of(padded.begin() + 2, padded.end(), [](float v) { return v == 0.0f; }));
}

}  // namespace
}  // namespace velora::vesmo
