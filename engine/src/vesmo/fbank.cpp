#include "vesmo/fbank.h"

#include <algorithm>
#include <cmath>

#include "vesmo/features.h"

namespace velora::vesmo {

Result<Fbank> Fbank::create(std::span<const double> window, std::span<const double> mel,
                            int mel_rows, int mel_cols) {
  if (auto checked = check_fbank_tables(window, mel, mel_rows, mel_cols); !checked) {
    return fail(checked.error());
  }
  auto fft = Fft::create(kNfft);
  if (!fft) return fail(fft.error());
  return Fbank(window, mel, mel_rows, std::move(fft).value());
}

Fbank::Fbank(std::span<const double> window, std::span<const double> mel, int mel_rows, Fft fft)
    : window_(window.begin(), window.end()), bands_(kMels), fft_(std::move(fft)), power_(kBins) {
  for (int m = 0; m < kMels; ++m) {
    int first = -1;
    int last = -1;
    for (int r = 0; r < mel_rows; ++r) {
      if (mel[static_cast<std::size_t>(r) * kMels + m] != 0.0) {
        if (first < 0) first = r;
        last = r;
      }
    }
    if (first < 0) continue;
    Band& band = bands_[m];
    band.first_row = first;
    for (int r = first; r <= last; ++r) {
      band.weights.push_back(mel[static_cast<std::size_t>(r) * kMels + m]);
    }
  }
}

int Fbank::analysis_frames(std::size_t samples) {
  const std::size_t length = std::max<std::size_t>(samples, kWin);
  return static_cast<int>((length - kWin) / kHop + 1);
}

void Fbank::log_mel(std::span<const double> frame, std::span<double> out) {
  fft_.forward_real(frame);
  const auto re = fft_.re();
  const auto im = fft_.im();
  for (int k = 0; k < kBins; ++k) power_[k] = re[k] * re[k] + im[k] * im[k];
  for (int m = 0; m < kMels; ++m) {
    const Band& band = bands_[m];
    const double* p = power_.data() + band.first_row;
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

  const int frames = analysis_frames(n);
  std::vector<double> frame(kWin);
  std::vector<double> input(kNfft, 0.0);  // samples 400..511 stay zero
  std::vector<double> log_mels(static_cast<std::size_t>(frames) * kMels);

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
    log_mel(input, std::span<double>(log_mels).subspan(static_cast<std::size_t>(f) * kMels, kMels));
  }

  // Per-utterance normalisation over every analysis frame, the tail pad's included.
  for (int m = 0; m < kMels; ++m) {
    double sum = 0.0;
    for (int f = 0; f < frames; ++f) sum += log_mels[static_cast<std::size_t>(f) * kMels + m];
    const double mean = sum / frames;
    double variance = 1.0;
    if (frames > 1) {
      double squares = 0.0;
      for (int f = 0; f < frames; ++f) {
        const double d = log_mels[static_cast<std::size_t>(f) * kMels + m] - mean;
        squares += d * d;
      }
      variance = squares / (frames - 1);
    }
    const double scale = std::sqrt(variance + kVarianceFloor);
    for (int f = 0; f < frames; ++f) {
      double& value = log_mels[static_cast<std::size_t>(f) * kMels + m];
      value = (value - mean) / scale;
    }
  }

  Features out;
  out.frames = frames / 2;
  out.data.resize(static_cast<std::size_t>(out.frames) * kFeatureWidth);
  for (std::size_t i = 0; i < out.data.size(); ++i) out.data[i] = static_cast<float>(log_mels[i]);
  return out;
}

}  // namespace velora::vesmo
