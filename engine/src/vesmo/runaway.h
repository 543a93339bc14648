// Guards against a decoder that keeps talking: too long for what CTC heard, or looping.
#pragma once

#include <cstdint>
#include <span>

namespace velora::vesmo {

inline constexpr int kMaxRepeatRun = 6;
inline constexpr double kRunawayRatio = 1.5;
inline constexpr int kRunawaySlack = 10;
inline constexpr int kRunawaySlackShort = 4;
inline constexpr int kRunawayShort = 8;

// Longest hypothesis allowed for a greedy CTC reading of ctc_length tokens.
int64_t runaway_bound(int64_t ctc_length);

bool is_runaway(std::span<const int32_t> seq, int64_t ctc_length);

}  // namespace velora::vesmo
