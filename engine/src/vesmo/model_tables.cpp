#include "vesmo/model_tables.h"

#include <string>

#include "vesmo/features.h"
#include "vesmo/npy.h"

namespace velora::vesmo {
namespace {

std::string shape_text(std::span<const int64_t> shape) {
  std::string text = "(";
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(shape[i]);
  }
  return text + ")";
}

Result<NpyArray> parse_member(std::span<const uint8_t> bytes, const char* name) {
  auto array = parse_npy(bytes);
  if (!array) return fail(std::string(name) + ": " + array.error());
  return array;
}

}  // namespace

Status check_fbank_tables(std::span<const double> window, std::span<const double> mel,
                          int64_t mel_rows, int64_t mel_cols) {
  if (window.size() != kWin) {
    return fail("fbank.npz: window.npy " + std::to_string(kWin) + " değer olmalı (" +
                std::to_string(window.size()) + ")");
  }
  // Rows index power bins 0..256 and the stacked rows take exactly 80 bands.
  if (mel_cols != kMels || mel_rows < 1 || mel_rows > kBins ||
      static_cast<uint64_t>(mel_rows * mel_cols) != mel.size()) {
    return fail("fbank.npz: mel.npy boyutu uyumsuz (" + std::to_string(mel_rows) + ", " +
                std::to_string(mel_cols) + ")");
  }
  return Done{};
}

Status check_pass_tables(std::span<const float> gates, std::span<const float> pass_embed,
                         int64_t pass_count, int64_t pass_dim) {
  if (pass_count < 1 || pass_dim < 1 || pass_dim > static_cast<int64_t>(pass_embed.size()) ||
      gates.size() < static_cast<uint64_t>(pass_count) ||
      static_cast<uint64_t>(pass_count) * static_cast<uint64_t>(pass_dim) != pass_embed.size()) {
    return fail("passes.npz: pass_embed.npy ve gates.npy boyutu uyumsuz (" +
                std::to_string(pass_count) + ", " + std::to_string(pass_dim) + " / " +
                std::to_string(gates.size()) + ")");
  }
  return Done{};
}

Status read_fbank_tables(std::span<const uint8_t> window_npy, std::span<const uint8_t> mel_npy,
                         ModelTables& tables) {
  auto window = parse_member(window_npy, "window.npy");
  if (!window) return fail(window.error());
  auto mel = parse_member(mel_npy, "mel.npy");
  if (!mel) return fail(mel.error());
  if (mel->shape.size() != 2) {
    return fail("fbank.npz: mel.npy boyutu uyumsuz " + shape_text(mel->shape));
  }
  tables.window = window->to_double();
  tables.mel = mel->to_double();
  if (auto checked = check_fbank_tables(tables.window, tables.mel, mel->shape[0], mel->shape[1]);
      !checked) {
    return checked;
  }
  tables.mel_rows = static_cast<int>(mel->shape[0]);
  tables.mel_cols = static_cast<int>(mel->shape[1]);
  return Done{};
}

Status read_pass_tables(std::span<const uint8_t> gates_npy, std::span<const uint8_t> pass_embed_npy,
                        ModelTables& tables) {
  auto gates = parse_member(gates_npy, "gates.npy");
  if (!gates) return fail(gates.error());
  auto embed = parse_member(pass_embed_npy, "pass_embed.npy");
  if (!embed) return fail(embed.error());
  if (embed->shape.size() != 2) {
    return fail("passes.npz: pass_embed.npy boyutu uyumsuz " + shape_text(embed->shape));
  }
  tables.gates = gates->to_float();
  tables.pass_embed = embed->to_float();
  if (auto checked =
          check_pass_tables(tables.gates, tables.pass_embed, embed->shape[0], embed->shape[1]);
      !checked) {
    return checked;
  }
  tables.pass_count = static_cast<int>(embed->shape[0]);
  tables.pass_dim = static_cast<int>(embed->shape[1]);
  return Done{};
}

Result<ModelTables> model_tables_from_npy(std::span<const uint8_t> window_npy,
                                          std::span<const uint8_t> mel_npy,
                                          std::span<const uint8_t> gates_npy,
                                          std::span<const uint8_t> pass_embed_npy) {
  ModelTables tables;
  if (auto read = read_fbank_tables(window_npy, mel_npy, tables); !read) return fail(read.error());
  if (auto read = read_pass_tables(gates_npy, pass_embed_npy, tables); !read) {
    return fail(read.error());
  }
  return tables;
}

}  // namespace velora::vesmo
