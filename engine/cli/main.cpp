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

using velora::Result;

constexpr std::string_view kUsage =
    "usage: vesmo-cli features --fbank FBANK.npz IN.wav OUT.npy\n"
    "       vesmo-cli decode --spm SPM.model ID...\n"
    "       vesmo-cli npz FILE.npz\n";

int fail_with(const std::string& message) {
  std::cerr << "vesmo-cli: " << message << "\n";
  return 1;
}

int usage() {
  std::cerr << kUsage;
  return 2;
}

Result<std::vector<uint8_t>> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return velora::fail("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int features(const std::vector<std::string>& args) {
  if (args.size() != 4 || args[0] != "--fbank") return usage();
  const auto archive = read_file(args[1]);
  if (!archive) return fail_with(archive.error());
  auto fbank = velora::vesmo::load_fbank(*archive);
  if (!fbank) return fail_with(fbank.error());

  const auto wav_file = read_file(args[2]);
  if (!wav_file) return fail_with(wav_file.error());
  const auto samples = velora::vesmo::cli::read_pcm16_wav(*wav_file);
  if (!samples) return fail_with(args[2] + ": " + samples.error());
  const auto out = fbank->compute(velora::vesmo::tail_pad(*samples));
  const int64_t shape[] = {out.frames, velora::vesmo::kFeatureWidth};
  const auto npy = velora::vesmo::write_npy_float32(out.data, shape);
  std::ofstream file(args[3], std::ios::binary);
  file.write(reinterpret_cast<const char*>(npy.data()), static_cast<std::streamsize>(npy.size()));
  if (!file.flush()) return fail_with("cannot write " + args[3]);
  return 0;
}

int decode(const std::vector<std::string>& args) {
  if (args.size() < 2 || args[0] != "--spm") return usage();
  const auto model = read_file(args[1]);
  if (!model) return fail_with(model.error());
  const auto pieces = velora::vesmo::SpeechPieces::parse(*model);
  if (!pieces) return fail_with(pieces.error());
  std::vector<int32_t> ids;
  for (std::size_t i = 2; i < args.size(); ++i) {
    int32_t id = 0;
    const auto& text = args[i];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size()) {
      return fail_with("not a token id: " + text);
    }
    ids.push_back(id);
  }
  std::cout << pieces->decode(ids, {}) << "\n";
  return 0;
}

int list_npz(const std::vector<std::string>& args) {
  if (args.size() != 1) return usage();
  const auto archive = read_file(args[0]);
  if (!archive) return fail_with(archive.error());
  const auto entries = velora::vesmo::unzip_entries(*archive);
  if (!entries) return fail_with(entries.error());
  for (const auto& [name, entry] : *entries) {
    const auto array = velora::vesmo::parse_npy(entry.bytes());
    if (!array) return fail_with(name + ": " + array.error());
    std::cout << name << " "
              << (array->type == velora::vesmo::NpyArray::Type::Float32 ? "<f4" : "<f8") << " (";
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
  if (command == "npz") return list_npz(args);
  return usage();
}
