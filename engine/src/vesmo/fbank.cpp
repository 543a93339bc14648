#include "vesmo/fbank.h"

#include <algorithm>
#include <cmath>

#include "vesmo/features.h"

namespace vesmo {

Result<Fbank> Fbank::create(std::span<const double> window, std::span<const double> mel,
                            int melRows, int melCols) {
  if (auto checked = checkFbankTables(window, mel, melRows, melCols); !checked) {
    return fail(checked.error());
  }
  auto fft = Fft::create(kNfft);
  if (!fft) return fail(fft.error());
  return Fbank(window, mel, melRows, std::move(fft).value());
}

Fbank::Fbank(std::span<const double> window, std::span<const double> mel, int melRows, Fft fft)
    : window_(window.begin(), window.end()), bands_(kMels), fft_(std::move(fft)), power_(kBins) {
  for (int m = 0; m < kMels; ++m) {
    int first = -1;
    int last = -1;
    for (int r = 0; r < melRows; ++r) {
      if (mel[static_cast<std::size_t>(r) * kMels + m] != 0.0) {
        if (first < 0) first = r;
        last = r;
      }
    }
    if (first < 0) continue;
    Band& band = bands_[m];
    band.firstRow = first;
    for (int r = first; r <= last; ++r) {
      band.weights.push_back(mel[static_cast<std::size_t>(r) * kMels + m]);
    }
  }
}

int Fbank::analysisFrames(std::size_t samples) {
  const std::size_t length = std::max<std::size_t>(samples, kWin);
  return static_cast<int>((length - kWin) / kHop + 1);
}

void Fbank::logMel(std::span<const double> frame, std::span<double> out) {
  fft_.forwardReal(frame);
  const auto re = fft_.re();
  const auto im = fft_.im();
  for (int k = 0; k < kBins; ++k) power_[k] = re[k] * re[k] + im[k] * im[k];
  for (int m = 0; m < kMels; ++m) {
    const Band& band = bands_[m];
    const double* p = power_.data() + band.firstRow;
    double energy = 0.0;
    for (std::size_t i = 0; i < band.weights.size(); ++i) energy += p[i] * band.weights[i];
    out[m] = std::log(std::max(energy, kEps));
  }
}

Features Fbank::compute(std::span<const float> wav) {
  const std::size_t n = wav.size();
  std::vector<double> x(wav.begin(), wav.end());
  for (double& sample : x) sample *= kSampleScale;
  x.resize(std::max<std::size_t>(n, kWin), 0.0);

  const int frames = analysisFrames(n);
  std::vector<double> frame(kWin);
  std::vector<double> input(kNfft, 0.0);  // samples 400..511 stay zero
  std::vector<double> logMels(static_cast<std::size_t>(frames) * kMels);

  for (int f = 0; f < frames; ++f) {
    const double* s = x.data() + static_cast<std::size_t>(f) * kHop;
    double sum = 0.0;
    for (int i = 0; i < kWin; ++i) sum += s[i];
    const double mean = sum / kWin;
    for (int i = 0; i < kWin; ++i) frame[i] = s[i] - mean;
    input[0] = frame[0] * (1.0 - kPreEmphasis) * window_[0];
    for (int i = 1; i < kWin; ++i) {
      input[i] = (frame[i] - kPreEmphasis * frame[i - 1]) * window_[i];
    }
    logMel(input, std::span<double>(logMels).subspan(static_cast<std::size_t>(f) * kMels, kMels));
  }

  // Per-utterance normalisation over every analysis frame, the tail pad's included.
  for (int m = 0; m < kMels; ++m) {
    double sum = 0.0;
    for (int f = 0; f < frames; ++f) sum += logMels[static_cast<std::size_t>(f) * kMels + m];
    const double mean = sum / frames;
    double variance = 1.0;
    if (frames > 1) {
      double squares = 0.0;
      for (int f = 0; f < frames; ++f) {
        const double d = logMels[static_cast<std::size_t>(f) * kMels + m] - mean;
        squares += d * d;
      }
      variance = squares / (frames - 1);
    }
    const double scale = std::sqrt(variance + kVarianceFloor);
    for (int f = 0; f < frames; ++f) {
      double& value = logMels[static_cast<std::size_t>(f) * kMels + m];
      value = (value - mean) / scale;
    }
  }

  Features out;
  out.frames = frames / 2;
  out.data.resize(static_cast<std::size_t>(out.frames) * kFeatureWidth);
  for (std::size_t i = 0; i < out.data.size(); ++i) out.data[i] = static_cast<float>(logMels[i]);
  return out;
}

}  // namespace vesmo
