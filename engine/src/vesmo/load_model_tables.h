// Native loading of the model tables straight from the two archives.
#pragma once

#include <cstdint>
#include <span>

#include "vesmo/fbank.h"
#include "vesmo/model_tables.h"
#include "vesmo/result.h"

namespace vesmo {

// Unpacks fbank.npz (window.npy, mel.npy) and passes.npz (gates.npy, pass_embed.npy).
Result<ModelTables> loadModelTables(std::span<const uint8_t> fbankNpz,
                                    std::span<const uint8_t> passesNpz);

// The feature extractor straight from fbank.npz.
Result<Fbank> loadFbank(std::span<const uint8_t> fbankNpz);

}  // namespace vesmo
