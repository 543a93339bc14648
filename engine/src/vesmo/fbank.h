// Kaldi-style log-mel filter bank with utterance normalisation and two-frame stacking.
#pragma once

#include <span>
#include <vector>

#include "velora/result.h"
#include "vesmo/fft.h"
#include "vesmo/model_tables.h"

namespace velora::vesmo {

struct Features {
  std::vector<float> data;  // frames x 160, row-major
  int frames = 0;           // stacked rows (T')
};

class Fbank {
 public:
  // Takes window and mel matrix as loaded; fails when they do not fit the 400/512/80 layout.
  static Result<Fbank> create(std::span<const double> window, std::span<const double> mel,
                              int mel_rows, int mel_cols);
  static Result<Fbank> create(const ModelTables& tables) {
    return create(tables.window, tables.mel, tables.mel_rows, tables.mel_cols);
  }

  // `wav` is already tail-padded by the caller; it is not changed.
  Features compute(std::span<const float> wav);

  // Analysis frames for n samples (before stacking).
  static int analysis_frames(std::size_t samples);

 private:
  Fbank(std::span<const double> window, std::span<const double> mel, int mel_rows, Fft fft);
  void log_mel(std::span<const double> frame, std::span<double> out);

  std::vector<double> window_;
  // Each band's filter as the run of rows between its first and last non-zero weight; the
  // skipped weights are zero, so the sums equal the full sums in increasing row order.
  struct Band {
    int first_row = 0;
    std::vector<double> weights;
  };
  std::vector<Band> bands_;
  Fft fft_;
  std::vector<double> power_;
};

}  // namespace velora::vesmo
