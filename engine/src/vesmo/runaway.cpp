#include "vesmo/runaway.h"

#include <algorithm>
#include <cmath>

namespace velora::vesmo {

int64_t runaway_bound(int64_t ctc_length) {
  const int slack = ctc_length < kRunawayShort ? kRunawaySlackShort : kRunawaySlack;
  return static_cast<int64_t>(std::floor(kRunawayRatio * static_cast<double>(ctc_length) + slack));
}

bool is_runaway(std::span<const int32_t> seq, int64_t ctc_length) {
  if (static_cast<int64_t>(seq.size()) > runaway_bound(ctc_length)) return true;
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

}  // namespace velora::vesmo
