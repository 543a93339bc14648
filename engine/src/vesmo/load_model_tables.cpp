#include "vesmo/load_model_tables.h"

#include <string>

#include "vesmo/npz.h"

namespace vesmo {
namespace {

Result<std::span<const uint8_t>> member(const ZipEntries& entries, const std::string& name) {
  const auto found = entries.find(name);
  if (found == entries.end()) return fail("npz: üye bulunamadı: " + name);
  return found->second.bytes();
}

Status readFbankArchive(std::span<const uint8_t> fbankNpz, ModelTables& tables) {
  auto entries = unzipEntries(fbankNpz);
  if (!entries) return fail(entries.error());
  auto window = member(*entries, "window.npy");
  if (!window) return fail(window.error());
  auto mel = member(*entries, "mel.npy");
  if (!mel) return fail(mel.error());
  return readFbankTables(*window, *mel, tables);
}

}  // namespace

Result<Fbank> loadFbank(std::span<const uint8_t> fbankNpz) {
  ModelTables tables;
  if (auto read = readFbankArchive(fbankNpz, tables); !read) return fail(read.error());
  return Fbank::create(tables);
}

Result<ModelTables> loadModelTables(std::span<const uint8_t> fbankNpz,
                                    std::span<const uint8_t> passesNpz) {
  ModelTables tables;
  if (auto read = readFbankArchive(fbankNpz, tables); !read) return fail(read.error());
  auto passes = unzipEntries(passesNpz);
  if (!passes) return fail(passes.error());
  auto gates = member(*passes, "gates.npy");
  if (!gates) return fail(gates.error());
  auto embed = member(*passes, "pass_embed.npy");
  if (!embed) return fail(embed.error());
  if (auto read = readPassTables(*gates, *embed, tables); !read) return fail(read.error());
  return tables;
}

}  // namespace vesmo
