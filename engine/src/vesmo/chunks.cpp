#include "vesmo/chunks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velora::vesmo {

Result<std::vector<Range>> chunks(std::span<const float> audio, double max_s, double limit_s,
                                  double search_s, int sr) {
  if (!(sr >= 50 && max_s * sr >= 1 && search_s >= 0 && limit_s >= max_s &&
        std::isfinite(limit_s))) {
    return fail("chunks: geçersiz parçalama ayarı");
  }
  const auto n = static_cast<int64_t>(audio.size());
  const double limit = limit_s * sr;
  if (static_cast<double>(n) <= limit) return std::vector<Range>{{0, audio.size()}};

  const int64_t frame = sr / 50;  // 20 ms energy window
  std::vector<double> energy(audio.size());
  double running = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    const double sample = audio[i];
    running += sample * sample;
    energy[i] = running;
  }

  const auto step = static_cast<int64_t>(std::floor(max_s * sr));
  const auto search = static_cast<int64_t>(std::floor(search_s * sr));
  std::vector<Range> ranges;
  int64_t start = 0;
  while (static_cast<double>(n - start) > limit) {
    const int64_t target = start + step;
    const int64_t lo = std::max(start + sr, target - search);
    const int64_t hi = std::min(n - sr, target + search);
    int64_t cut = target;
    if (hi > lo) {
      double best = 0.0;
      for (int64_t p = lo; p < hi; ++p) {
        const int64_t a = std::max<int64_t>(0, p - frame / 2);
        const int64_t b = std::min(n, a + frame);
        const double e = (energy[b - 1] - (a > 0 ? energy[a - 1] : 0.0)) / frame;
        if (p == lo || e < best) {
          best = e;
          cut = p;
        }
      }
    }
    ranges.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(cut)});
    start = cut;
  }
  ranges.push_back({static_cast<std::size_t>(start), audio.size()});
  return ranges;
}

std::vector<float> tail_pad(std::span<const float> piece) {
  std::vector<float> padded(piece.size() + kTailPadSamples, 0.0f);
  std::copy(piece.begin(), piece.end(), padded.begin());
  return padded;
}

}  // namespace velora::vesmo
