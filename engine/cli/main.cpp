// vesmo-cli: the engine core from the command line, for tests and for inspecting model files.
//   vesmo-cli features --fbank FBANK.npz IN.wav OUT.npy
//   vesmo-cli decode --spm SPM.model ID...
//   vesmo-cli npz FILE.npz
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "vesmo/chunks.h"
#include "vesmo/features.h"
#include "vesmo/load_model_tables.h"
#include "vesmo/npy.h"
#include "vesmo/npz.h"
#include "vesmo/speech_pieces.h"
#include "wav.h"

namespace {

using vesmo::Result;

constexpr std::string_view kUsage =
    "usage: vesmo-cli features --fbank FBANK.npz IN.wav OUT.npy\n"
    "       vesmo-cli decode --spm SPM.model ID...\n"
    "       vesmo-cli npz FILE.npz\n";

int failWith(const std::string& message) {
  std::cerr << "vesmo-cli: " << message << "\n";
  return 1;
}

int usage() {
  std::cerr << kUsage;
  return 2;
}

Result<std::vector<uint8_t>> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return vesmo::fail("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int features(const std::vector<std::string>& args) {
  if (args.size() != 4 || args[0] != "--fbank") return usage();
  const auto archive = readFile(args[1]);
  if (!archive) return failWith(archive.error());
  auto fbank = vesmo::loadFbank(*archive);
  if (!fbank) return failWith(fbank.error());

  const auto wavFile = readFile(args[2]);
  if (!wavFile) return failWith(wavFile.error());
  const auto samples = vesmo::cli::readPcm16Wav(*wavFile);
  if (!samples) return failWith(args[2] + ": " + samples.error());
  const auto out = fbank->compute(vesmo::tailPad(*samples));
  const int64_t shape[] = {out.frames, vesmo::kFeatureWidth};
  const auto npy = vesmo::writeNpyFloat32(out.data, shape);
  std::ofstream file(args[3], std::ios::binary);
  file.write(reinterpret_cast<const char*>(npy.data()), static_cast<std::streamsize>(npy.size()));
  if (!file.flush()) return failWith("cannot write " + args[3]);
  return 0;
}

int decode(const std::vector<std::string>& args) {
  if (args.size() < 2 || args[0] != "--spm") return usage();
  const auto model = readFile(args[1]);
  if (!model) return failWith(model.error());
  const auto pieces = vesmo::SpeechPieces::parse(*model);
  if (!pieces) return failWith(pieces.error());
  std::vector<int32_t> ids;
  for (std::size_t i = 2; i < args.size(); ++i) {
    int32_t id = 0;
    const auto& text = args[i];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size()) {
      return failWith("not a token id: " + text);
    }
    ids.push_back(id);
  }
  std::cout << pieces->decode(ids, {}) << "\n";
  return 0;
}

int listNpz(const std::vector<std::string>& args) {
  if (args.size() != 1) return usage();
  const auto archive = readFile(args[0]);
  if (!archive) return failWith(archive.error());
  const auto entries = vesmo::unzipEntries(*archive);
  if (!entries) return failWith(entries.error());
  for (const auto& [name, entry] : *entries) {
    const auto array = vesmo::parseNpy(entry.bytes());
    if (!array) return failWith(name + ": " + array.error());
    std::cout << name << " " << (array->type == vesmo::NpyArray::Type::Float32 ? "<f4" : "<f8")
              << " (";
    for (std::size_t i = 0; i < array->shape.size(); ++i) {
      std::cout << (i ? ", " : "") << array->shape[i];
    }
    std::cout << ")\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "features") return features(args);
  if (command == "decode") return decode(args);
  if (command == "npz") return listNpz(args);
  return usage();
}
