#include "vesmo/fbank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "test_files.h"
#include "vesmo/features.h"
#include "vesmo/load_model_tables.h"

namespace velora::vesmo {
namespace {

Fbank test_fbank() {
  auto fbank = load_fbank(test::read_bytes(test::model_file("fbank.npz")));
  EXPECT_TRUE(fbank.ok()) << (fbank.ok() ? "" : fbank.error());
  return std::move(fbank).value();
}

TEST(Fbank, MatchesTheNumpyReferenceOnEveryCase) {
  Fbank fbank = test_fbank();
  const auto archive = test::read_bytes(test::fixture("fbank_cases.npz"));
  const auto entries = unzip_entries(archive);
  ASSERT_TRUE(entries.ok()) << entries.error();
  const char* cases[] = {"speech",     "silence",    "empty",       "short",      "one_frame",
                         "two_frames", "odd_frames", "even_frames", "odd_padded", "even_padded"};
  for (const std::string name : cases) {
    SCOPED_TRACE(name);
    const NpyArray wav = test::array_member(*entries, name + ".wav.npy");
    const NpyArray want = test::array_member(*entries, name + ".feats.npy");
    ASSERT_EQ(want.shape.size(), 2u);
    const Features got = fbank.compute(wav.f32);
    ASSERT_EQ(got.frames, want.shape[0]);
    ASSERT_EQ(got.data.size(), want.f32.size());
    float worst = 0;
    for (std::size_t i = 0; i < got.data.size(); ++i) {
      worst = std::max(worst, std::abs(got.data[i] - want.f32[i]));
    }
    EXPECT_LE(worst, 1e-4f);
  }
}

TEST(Fbank, DigitalSilenceNormalisesToZeros) {
  Fbank fbank = test_fbank();
  const Features out = fbank.compute(std::vector<float>(16000 + kTailPadSamples, 0.0f));
  ASSERT_GT(out.frames, 0);
  // Every log-mel value is ln(EPS); only the mean's rounding is left.
  EXPECT_TRUE(
      std::all_of(out.data.begin(), out.data.end(), [](float v) { return std::abs(v) < 1e-6f; }));
}

TEST(Fbank, FrameCounts) {
  struct Case {
    std::size_t samples;
    int analysis;
  } cases[] = {{0, 1},   {399, 1},   {400, 1},
               {559, 1}, {560, 2},   {720, 3},
               {880, 4}, {6400, 38}, {480000 + 6400, 3038}};
  Fbank fbank = test_fbank();
  for (const Case& c : cases) {
    EXPECT_EQ(Fbank::analysis_frames(c.samples), c.analysis) << c.samples;
    EXPECT_EQ(fbank.compute(std::vector<float>(c.samples, 0.1f)).frames, c.analysis / 2)
        << c.samples;
  }
}

TEST(Fbank, RejectsTablesThatDoNotFit) {
  const std::vector<double> window(kWin, 1.0);
  const std::vector<double> mel(257 * 80, 0.0);
  EXPECT_EQ(Fbank::create(std::vector<double>(399, 1.0), mel, 257, 80).error(),
            "fbank.npz: window.npy 400 değer olmalı (399)");
  EXPECT_EQ(Fbank::create(window, std::vector<double>(257 * 81), 257, 81).error(),
            "fbank.npz: mel.npy boyutu uyumsuz (257, 81)");
  EXPECT_EQ(Fbank::create(window, std::vector<double>(258 * 80), 258, 80).error(),
            "fbank.npz: mel.npy boyutu uyumsuz (258, 80)");
  EXPECT_EQ(Fbank::create(window, mel, 256, 80).error(),
            "fbank.npz: mel.npy boyutu uyumsuz (256, 80)");
  EXPECT_TRUE(Fbank::create(window, std::vector<double>(256 * 80), 256, 80).ok());
}

TEST(Fft, NeedsAPowerOfTwo) {
  EXPECT_EQ(Fft::create(500).error(), "FFT boyutu 2^n olmalı");
  EXPECT_TRUE(Fft::create(512).ok());
}

TEST(Fft, MatchesTheDirectTransform) {
  auto fft = Fft::create(16);
  ASSERT_TRUE(fft.ok());
  std::vector<double> x(16);
  for (int i = 0; i < 16; ++i) x[i] = std::sin(i * 0.7) + 0.1 * i;
  fft->forward_real(x);
  ASSERT_EQ(fft->re().size(), 9u);
  for (int k = 0; k <= 8; ++k) {
    double re = 0, im = 0;
    for (int j = 0; j < 16; ++j) {
      re += x[j] * std::cos(-2 * M_PI * j * k / 16);
      im += x[j] * std::sin(-2 * M_PI * j * k / 16);
    }
    EXPECT_NEAR(fft->re()[k], re, 1e-12);
    EXPECT_NEAR(fft->im()[k], im, 1e-12);
  }
}

}  // namespace
}  // namespace velora::vesmo
