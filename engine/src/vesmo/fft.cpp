#include "vesmo/fft.h"

#include <cmath>
#include <numbers>

namespace vesmo {

Result<Fft> Fft::create(int size) {
  if (size < 2 || (size & (size - 1)) != 0) return fail("FFT boyutu 2^n olmalı");
  return Fft(size);
}

Fft::Fft(int size)
    : size_(size), bitReverse_(size), cos_(size / 2), sin_(size / 2), re_(size), im_(size) {
  int bits = 0;
  while ((1 << bits) < size) ++bits;
  for (int i = 0; i < size; ++i) {
    int r = 0;
    for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
    bitReverse_[i] = r;
  }
  for (int t = 0; t < size / 2; ++t) {
    const double angle = -2.0 * std::numbers::pi * t / size;
    cos_[t] = std::cos(angle);
    sin_[t] = std::sin(angle);
  }
}

void Fft::forwardReal(std::span<const double> input) {
  const int n = size_;
  for (int i = 0; i < n; ++i) {
    re_[i] = input[bitReverse_[i]];
    im_[i] = 0.0;
  }
  // The first stage has the twiddle 1 and purely real inputs.
  for (int i = 0; i < n; i += 2) {
    const double a = re_[i];
    const double b = re_[i + 1];
    re_[i] = a + b;
    re_[i + 1] = a - b;
  }
  double* re = re_.data();
  double* im = im_.data();
  for (int span = 4; span <= n; span <<= 1) {
    const int half = span >> 1;
    const int step = n / span;
    for (int start = 0; start < n; start += span) {
      for (int j = 0; j < half; ++j) {
        const double wr = cos_[j * step];
        const double wi = sin_[j * step];
        const int a = start + j;
        const int b = a + half;
        const double xr = re[b] * wr - im[b] * wi;
        const double xi = re[b] * wi + im[b] * wr;
        re[b] = re[a] - xr;
        im[b] = im[a] - xi;
        re[a] += xr;
        im[a] += xi;
      }
    }
  }
}

}  // namespace vesmo
