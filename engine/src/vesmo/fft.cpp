#include "vesmo/fft.h"

#include <cmath>
#include <numbers>

namespace velora::vesmo {

Result<Fft> Fft::create(int size) {
  if (size < 4 || (size & (size - 1)) != 0) return fail("FFT boyutu 2^n olmalı");
  return Fft(size);
}

Fft::Fft(int size)
    : size_(size),
      bitReverse_(size / 2),
      cos_(size / 2),
      sin_(size / 2),
      zRe_(size / 2),
      zIm_(size / 2),
      re_(size / 2 + 1),
      im_(size / 2 + 1) {
  const int half = size / 2;
  int bits = 0;
  while ((1 << bits) < half) ++bits;
  for (int i = 0; i < half; ++i) {
    int r = 0;
    for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
    bitReverse_[i] = r;
  }
  for (int t = 0; t < half; ++t) {
    const double angle = -2.0 * std::numbers::pi * t / size;
    cos_[t] = std::cos(angle);
    sin_[t] = std::sin(angle);
  }
  for (int span = 4; span <= half; span <<= 1) {
    for (int j = 0; j < span / 2; ++j) {
      stageCos_.push_back(cos_[j * (size / span)]);
      stageSin_.push_back(sin_[j * (size / span)]);
    }
  }
}

void Fft::forward_real(std::span<const double> input) {
  const int half = size_ / 2;
  double* re = zRe_.data();
  double* im = zIm_.data();
  // Even samples as the real parts, odd samples as the imaginary parts.
  for (int i = 0; i < half; ++i) {
    const int source = 2 * bitReverse_[i];
    re[i] = input[source];
    im[i] = input[source + 1];
  }
  // The first stage's twiddle is 1.
  for (int a = 0; a < half; a += 2) {
    const double xr = re[a + 1];
    const double xi = im[a + 1];
    re[a + 1] = re[a] - xr;
    im[a + 1] = im[a] - xi;
    re[a] += xr;
    im[a] += xi;
  }
  const double* stage_cos = stageCos_.data();
  const double* stage_sin = stageSin_.data();
  for (int span = 4; span <= half; span <<= 1) {
    const int half_span = span >> 1;
    for (int start = 0; start < half; start += span) {
      // The two halves of a span never overlap, which lets the loop run in vector registers.
      double* __restrict re_a = re + start;
      double* __restrict im_a = im + start;
      double* __restrict re_b = re_a + half_span;
      double* __restrict im_b = im_a + half_span;
      for (int j = 0; j < half_span; ++j) {
        const double xr = re_b[j] * stage_cos[j] - im_b[j] * stage_sin[j];
        const double xi = re_b[j] * stage_sin[j] + im_b[j] * stage_cos[j];
        re_b[j] = re_a[j] - xr;
        im_b[j] = im_a[j] - xi;
        re_a[j] += xr;
        im_a[j] += xi;
      }
    }
    stage_cos += half_span;
    stage_sin += half_span;
  }
  // X[k] = E[k] + W^k O[k]: E and O are the transforms of the even and odd samples, recovered
  // from Z[k] and the conjugate of Z[half - k].
  for (int k = 0; k <= half; ++k) {
    const int a = k < half ? k : 0;
    const int m = k > 0 && k < half ? half - k : 0;
    const double even_re = 0.5 * (re[a] + re[m]);
    const double even_im = 0.5 * (im[a] - im[m]);
    const double odd_re = 0.5 * (im[a] + im[m]);
    const double odd_im = -0.5 * (re[a] - re[m]);
    const double wr = k < half ? cos_[k] : -1.0;
    const double wi = k < half ? sin_[k] : 0.0;
    re_[k] = even_re + wr * odd_re - wi * odd_im;
    im_[k] = even_im + wr * odd_im + wi * odd_re;
  }
}

}  // namespace velora::vesmo
