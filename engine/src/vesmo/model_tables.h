// The tables the engine reads from fbank.npz and passes.npz.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vesmo/result.h"

namespace vesmo {

struct ModelTables {
  std::vector<double> window;  // one value per frame sample
  std::vector<double> mel;     // melRows x melCols, row-major: bin r, band m
  int melRows = 0;
  int melCols = 0;
  std::vector<float> gates;      // one per encoder pass
  std::vector<float> passEmbed;  // passCount x passDim, row-major
  int passCount = 0;
  int passDim = 0;
};

// The model files are outside input: the tables must fit what the feature extractor and the
// encoder passes index, or loading fails with a message naming the array.
Status checkFbankTables(std::span<const double> window, std::span<const double> mel,
                        int64_t melRows, int64_t melCols);
Status checkPassTables(std::span<const float> gates, std::span<const float> passEmbed,
                       int64_t passCount, int64_t passDim);

// Fill the fbank half (window, mel) or the passes half (gates, pass_embed) of `tables` from
// NPY members.
Status readFbankTables(std::span<const uint8_t> windowNpy, std::span<const uint8_t> melNpy,
                       ModelTables& tables);
Status readPassTables(std::span<const uint8_t> gatesNpy, std::span<const uint8_t> passEmbedNpy,
                      ModelTables& tables);

// Builds the record from the four NPY members (window, mel, gates, pass_embed).
Result<ModelTables> modelTablesFromNpy(std::span<const uint8_t> windowNpy,
                                       std::span<const uint8_t> melNpy,
                                       std::span<const uint8_t> gatesNpy,
                                       std::span<const uint8_t> passEmbedNpy);

}  // namespace vesmo
