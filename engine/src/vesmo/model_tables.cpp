#include "vesmo/model_tables.h"

#include <string>

#include "vesmo/features.h"
#include "vesmo/npy.h"

namespace vesmo {
namespace {

std::string shapeText(std::span<const int64_t> shape) {
  std::string text = "(";
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(shape[i]);
  }
  return text + ")";
}

Result<NpyArray> parseMember(std::span<const uint8_t> bytes, const char* name) {
  auto array = parseNpy(bytes);
  if (!array) return fail(std::string(name) + ": " + array.error());
  return array;
}

}  // namespace

Status checkFbankTables(std::span<const double> window, std::span<const double> mel,
                        int64_t melRows, int64_t melCols) {
  if (window.size() != kWin) {
    return fail("fbank.npz: window.npy " + std::to_string(kWin) + " değer olmalı (" +
                std::to_string(window.size()) + ")");
  }
  // Rows index power bins 0..256 and the stacked rows take exactly 80 bands.
  if (melCols != kMels || melRows < 1 || melRows > kBins ||
      static_cast<uint64_t>(melRows * melCols) != mel.size()) {
    return fail("fbank.npz: mel.npy boyutu uyumsuz (" + std::to_string(melRows) + ", " +
                std::to_string(melCols) + ")");
  }
  return ok();
}

Status checkPassTables(std::span<const float> gates, std::span<const float> passEmbed,
                       int64_t passCount, int64_t passDim) {
  if (passCount < 1 || passDim < 1 || passDim > static_cast<int64_t>(passEmbed.size()) ||
      gates.size() < static_cast<uint64_t>(passCount) ||
      static_cast<uint64_t>(passCount) * static_cast<uint64_t>(passDim) != passEmbed.size()) {
    return fail("passes.npz: pass_embed.npy ve gates.npy boyutu uyumsuz (" +
                std::to_string(passCount) + ", " + std::to_string(passDim) + " / " +
                std::to_string(gates.size()) + ")");
  }
  return ok();
}

Status readFbankTables(std::span<const uint8_t> windowNpy, std::span<const uint8_t> melNpy,
                       ModelTables& tables) {
  auto window = parseMember(windowNpy, "window.npy");
  if (!window) return fail(window.error());
  auto mel = parseMember(melNpy, "mel.npy");
  if (!mel) return fail(mel.error());
  if (mel->shape.size() != 2) {
    return fail("fbank.npz: mel.npy boyutu uyumsuz " + shapeText(mel->shape));
  }
  tables.window = window->toDouble();
  tables.mel = mel->toDouble();
  if (auto checked = checkFbankTables(tables.window, tables.mel, mel->shape[0], mel->shape[1]);
      !checked) {
    return checked;
  }
  tables.melRows = static_cast<int>(mel->shape[0]);
  tables.melCols = static_cast<int>(mel->shape[1]);
  return ok();
}

Status readPassTables(std::span<const uint8_t> gatesNpy, std::span<const uint8_t> passEmbedNpy,
                      ModelTables& tables) {
  auto gates = parseMember(gatesNpy, "gates.npy");
  if (!gates) return fail(gates.error());
  auto embed = parseMember(passEmbedNpy, "pass_embed.npy");
  if (!embed) return fail(embed.error());
  if (embed->shape.size() != 2) {
    return fail("passes.npz: pass_embed.npy boyutu uyumsuz " + shapeText(embed->shape));
  }
  tables.gates = gates->toFloat();
  tables.passEmbed = embed->toFloat();
  if (auto checked =
          checkPassTables(tables.gates, tables.passEmbed, embed->shape[0], embed->shape[1]);
      !checked) {
    return checked;
  }
  tables.passCount = static_cast<int>(embed->shape[0]);
  tables.passDim = static_cast<int>(embed->shape[1]);
  return ok();
}

Result<ModelTables> modelTablesFromNpy(std::span<const uint8_t> windowNpy,
                                       std::span<const uint8_t> melNpy,
                                       std::span<const uint8_t> gatesNpy,
                                       std::span<const uint8_t> passEmbedNpy) {
  ModelTables tables;
  if (auto read = readFbankTables(windowNpy, melNpy, tables); !read) return fail(read.error());
  if (auto read = readPassTables(gatesNpy, passEmbedNpy, tables); !read) {
    return fail(read.error());
  }
  return tables;
}

}  // namespace vesmo
