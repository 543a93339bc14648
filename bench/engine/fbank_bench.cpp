// Fbank on 30 s of audio (plus the 0.4 s tail pad): time per call and times faster than real
// time ("x_realtime", goal >= 2000).
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "vesmo/chunks.h"
#include "vesmo/load_model_tables.h"

namespace {

std::vector<float> speech_like_audio(double seconds) {
  std::mt19937 rng(1);
  std::normal_distribution<float> noise(0.0f, 0.05f);
  std::vector<float> audio(static_cast<std::size_t>(seconds * velora::vesmo::kSampleRate));
  for (std::size_t i = 0; i < audio.size(); ++i) {
    const double t = static_cast<double>(i) / velora::vesmo::kSampleRate;
    audio[i] =
        static_cast<float>(0.3 * std::sin(2 * M_PI * 180 * t) * std::sin(M_PI * t)) + noise(rng);
  }
  return audio;
}

void BM_Fbank30s(benchmark::State& state) {
  std::ifstream in(std::string(VESMO_TEST_MODEL_DIR) + "/fbank.npz", std::ios::binary);
  const std::vector<uint8_t> archive(std::istreambuf_iterator<char>(in), {});
  auto fbank = velora::vesmo::load_fbank(archive);
  if (!fbank) {
    state.SkipWithError(fbank.error().c_str());
    return;
  }
  const auto padded = velora::vesmo::tail_pad(speech_like_audio(30.0));
  for (auto _ : state) {
    auto features = fbank->compute(padded);
    benchmark::DoNotOptimize(features.data.data());
  }
  state.counters["x_realtime"] = benchmark::Counter(30.0 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Fbank30s)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
