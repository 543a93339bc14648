// Cutting long recordings into pieces the model can take, and the silence appended to each.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "vesmo/features.h"
#include "vesmo/result.h"

namespace vesmo {

struct Range {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const Range&) const = default;
};

// Contiguous ranges covering the audio; beyond limitS seconds, cuts fall at the quietest 20 ms
// within searchS seconds of every maxS seconds.
Result<std::vector<Range>> chunks(std::span<const float> audio, double maxS = 25,
                                  double limitS = 30, double searchS = 4, int sr = kSampleRate);

// A new buffer: the piece followed by 0.4 s of zeros.
std::vector<float> tailPad(std::span<const float> piece);

}  // namespace vesmo
