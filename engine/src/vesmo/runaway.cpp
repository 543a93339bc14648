#include "vesmo/runaway.h"

#include <algorithm>
#include <cmath>

namespace vesmo {

int64_t runawayBound(int64_t ctcLength) {
  const int slack = ctcLength < kRunawayShort ? kRunawaySlackShort : kRunawaySlack;
  return static_cast<int64_t>(std::floor(kRunawayRatio * static_cast<double>(ctcLength) + slack));
}

bool isRunaway(std::span<const int32_t> seq, int64_t ctcLength) {
  if (static_cast<int64_t>(seq.size()) > runawayBound(ctcLength)) return true;
  for (std::size_t n = 1; n <= 4; ++n) {
    int run = 1;
    // Only blocks aligned at multiples of n are compared with the block before them.
    for (std::size_t i = n; i + n <= seq.size(); i += n) {
      if (std::equal(seq.begin() + i, seq.begin() + i + n, seq.begin() + i - n)) {
        if (++run >= kMaxRepeatRun) return true;
      } else {
        run = 1;
      }
    }
  }
  return false;
}

}  // namespace vesmo
