// Cutting long recordings into pieces the model can take, and the silence appended to each.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "velora/result.h"
#include "vesmo/features.h"

namespace velora::vesmo {

struct Range {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const Range&) const = default;
};

// Contiguous ranges (in samples) covering the audio; beyond limit_s seconds, cuts fall at the
// quietest 20 ms within search_s seconds of every max_s seconds; `sr` is the sample rate in Hz.
Result<std::vector<Range>> chunks(std::span<const float> audio, double max_s = 25,
                                  double limit_s = 30, double search_s = 4, int sr = kSampleRate);

// A new buffer: the piece followed by 0.4 s of zeros.
std::vector<float> tail_pad(std::span<const float> piece);

}  // namespace velora::vesmo
