// Discrete Fourier transform of real frames, with tables and buffers built once.
#pragma once

#include <span>
#include <vector>

#include "velora/result.h"

namespace velora::vesmo {

// A size-n real transform computed as an n/2-point complex radix-2 transform of the even and
// odd samples, then split into bins 0..n/2. Exact up to rounding, and about twice as fast as
// the full complex transform.
class Fft {
 public:
  // Fails with "FFT boyutu 2^n olmalı" unless size is a power of two (at least 4).
  static Result<Fft> create(int size);

  int size() const { return size_; }

  // Transforms `input` (size values); re() and im() then hold bins 0..size/2. No allocation.
  void forward_real(std::span<const double> input);

  std::span<const double> re() const { return re_; }
  std::span<const double> im() const { return im_; }

 private:
  explicit Fft(int size);

  int size_;
  std::vector<int> bitReverse_;  // over size/2 points
  std::vector<double> cos_;      // cos(-2*pi*t/size), t < size/2
  std::vector<double> sin_;      // sin(-2*pi*t/size)
  // The same twiddles laid out stage after stage (span 4, 8, ...), read in order.
  std::vector<double> stageCos_;
  std::vector<double> stageSin_;
  std::vector<double> zRe_;  // the packed half-size transform
  std::vector<double> zIm_;
  std::vector<double> re_;  // bins 0..size/2
  std::vector<double> im_;
};

}  // namespace velora::vesmo
