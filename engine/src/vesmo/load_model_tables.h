// Native loading of the model tables straight from the two archives.
#pragma once

#include <cstdint>
#include <span>

#include "velora/result.h"
#include "vesmo/fbank.h"
#include "vesmo/model_tables.h"

namespace velora::vesmo {

// Unpacks fbank.npz (window.npy, mel.npy) and passes.npz (gates.npy, pass_embed.npy).
Result<ModelTables> load_model_tables(std::span<const uint8_t> fbank_npz,
                                      std::span<const uint8_t> passes_npz);

// The feature extractor straight from fbank.npz.
Result<Fbank> load_fbank(std::span<const uint8_t> fbank_npz);

}  // namespace velora::vesmo
