// In-place iterative radix-2 discrete Fourier transform with tables built once.
#pragma once

#include <span>
#include <vector>

#include "vesmo/result.h"

namespace vesmo {

class Fft {
 public:
  // Fails with "FFT boyutu 2^n olmalı" unless size is a power of two (at least 2).
  static Result<Fft> create(int size);

  int size() const { return size_; }

  // Transforms `input` (size values, real) into re() and im(); no allocation.
  void forwardReal(std::span<const double> input);

  std::span<const double> re() const { return re_; }
  std::span<const double> im() const { return im_; }

 private:
  explicit Fft(int size);

  int size_;
  std::vector<int> bitReverse_;
  std::vector<double> cos_;  // cos(-2*pi*t/size), t < size/2
  std::vector<double> sin_;  // sin(-2*pi*t/size)
  std::vector<double> re_;
  std::vector<double> im_;
};

}  // namespace vesmo
