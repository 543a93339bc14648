// 16 kHz mono 16-bit PCM WAV files, the form vesmo-cli takes recordings in.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "velora/result.h"

namespace velora::vesmo::cli {

// Samples scaled to -1..1 (int16 / 32768).
Result<std::vector<float>> read_pcm16_wav(std::span<const uint8_t> file);

}  // namespace velora::vesmo::cli
