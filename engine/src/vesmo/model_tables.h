// The tables the engine reads from fbank.npz and passes.npz.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "velora/result.h"

namespace velora::vesmo {

struct ModelTables {
  std::vector<double> window;  // one value per frame sample
  std::vector<double> mel;     // mel_rows x mel_cols, row-major: bin r, band m
  int mel_rows = 0;
  int mel_cols = 0;
  std::vector<float> gates;       // one per encoder pass
  std::vector<float> pass_embed;  // pass_count x pass_dim, row-major
  int pass_count = 0;
  int pass_dim = 0;
};

// The model files are outside input: the tables must fit what the feature extractor and the
// encoder passes index, or loading fails with a message naming the array.
Status check_fbank_tables(std::span<const double> window, std::span<const double> mel,
                          int64_t mel_rows, int64_t mel_cols);
Status check_pass_tables(std::span<const float> gates, std::span<const float> pass_embed,
                         int64_t pass_count, int64_t pass_dim);

// Fill the fbank half (window, mel) or the passes half (gates, pass_embed) of `tables` from
// NPY members.
Status read_fbank_tables(std::span<const uint8_t> window_npy, std::span<const uint8_t> mel_npy,
                         ModelTables& tables);
Status read_pass_tables(std::span<const uint8_t> gates_npy, std::span<const uint8_t> pass_embed_npy,
                        ModelTables& tables);

// Builds the record from the four NPY members (window, mel, gates, pass_embed).
Result<ModelTables> model_tables_from_npy(std::span<const uint8_t> window_npy,
                                          std::span<const uint8_t> mel_npy,
                                          std::span<const uint8_t> gates_npy,
                                          std::span<const uint8_t> pass_embed_npy);

}  // namespace velora::vesmo
