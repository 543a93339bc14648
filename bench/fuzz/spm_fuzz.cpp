// libFuzzer target: the SentencePiece vocabulary reader and decoding with its pieces.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vesmo/speech_pieces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto pieces = velora::vesmo::SpeechPieces::parse({data, size});
  if (!pieces) return 0;
  // Every id, the ones beyond the vocabulary and the byte pieces in runs.
  std::vector<int32_t> ids;
  for (std::size_t i = 0; i < pieces->size() + 3 && i < 4096; ++i) {
    ids.push_back(static_cast<int32_t>(i));
  }
  ids.push_back(-1);
  const std::vector<int32_t> control = {4, 5, 6};
  (void)pieces->decode(ids, control);
  return 0;
}
