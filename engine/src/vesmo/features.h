// Constants of the acoustic front end. The model was trained on features made exactly this way.
#pragma once

#include <cstddef>

namespace velora::vesmo {

inline constexpr int kSampleRate = 16000;
inline constexpr int kWin = 400;   // 25 ms frame
inline constexpr int kHop = 160;   // 10 ms shift
inline constexpr int kNfft = 512;  // frames are zero-filled from 400 to 512
inline constexpr int kMels = 80;
inline constexpr int kBins = kNfft / 2 + 1;
// A hair above 2^-23; this exact value is the one the model saw in training.
inline constexpr double kEps = 1.192092955078125e-07;
inline constexpr double kTailPadSeconds = 0.4;
inline constexpr std::size_t kTailPadSamples = 6400;
inline constexpr double kPreEmphasis = 0.97;
inline constexpr double kVarianceFloor = 1e-7;
inline constexpr double kSampleScale = 32768.0;
inline constexpr int kFeatureWidth = 2 * kMels;  // two stacked frames per row

}  // namespace velora::vesmo
