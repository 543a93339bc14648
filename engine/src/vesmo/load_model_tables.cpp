#include "vesmo/load_model_tables.h"

#include <string>

#include "vesmo/npz.h"

namespace velora::vesmo {
namespace {

Result<std::span<const uint8_t>> member(const ZipEntries& entries, const std::string& name) {
  const auto found = entries.find(name);
  if (found == entries.end()) return fail("npz: üye bulunamadı: " + name);
  return found->second.bytes();
}

Status read_fbank_archive(std::span<const uint8_t> fbank_npz, ModelTables& tables) {
  auto entries = unzip_entries(fbank_npz);
  if (!entries) return fail(entries.error());
  auto window = member(*entries, "window.npy");
  if (!window) return fail(window.error());
  auto mel = member(*entries, "mel.npy");
  if (!mel) return fail(mel.error());
  return read_fbank_tables(*window, *mel, tables);
}

}  // namespace

Result<Fbank> load_fbank(std::span<const uint8_t> fbank_npz) {
  ModelTables tables;
  if (auto read = read_fbank_archive(fbank_npz, tables); !read) return fail(read.error());
  return Fbank::create(tables);
}

Result<ModelTables> load_model_tables(std::span<const uint8_t> fbank_npz,
                                      std::span<const uint8_t> passes_npz) {
  ModelTables tables;
  if (auto read = read_fbank_archive(fbank_npz, tables); !read) return fail(read.error());
  auto passes = unzip_entries(passes_npz);
  if (!passes) return fail(passes.error());
  auto gates = member(*passes, "gates.npy");
  if (!gates) return fail(gates.error());
  auto embed = member(*passes, "pass_embed.npy");
  if (!embed) return fail(embed.error());
  if (auto read = read_pass_tables(*gates, *embed, tables); !read) return fail(read.error());
  return tables;
}

}  // namespace velora::vesmo
