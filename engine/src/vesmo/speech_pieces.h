// The SentencePiece vocabulary: pieces read from the model's protocol buffer, and decoding of
// token ids back to text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "velora/result.h"

namespace velora::vesmo {

class SpeechPieces {
 public:
  // Fails with "spm: model çözümlenemedi" for fewer than two pieces or a truncated file.
  static Result<SpeechPieces> parse(std::span<const uint8_t> model);

  std::size_t size() const { return pieces_.size(); }
  const std::string& piece(std::size_t id) const { return pieces_[id]; }
  int64_t type(std::size_t id) const { return types_[id]; }
  // The byte value of a byte piece such as <0x0A>, or -1.
  int byte_value(std::size_t id) const { return bytes_[id]; }

  // Ids 0, 2, 3 and every id in `control` are dropped; runs of byte pieces are decoded together.
  std::string decode(std::span<const int32_t> ids, std::span<const int32_t> control) const;

 private:
  SpeechPieces() = default;

  std::vector<std::string> pieces_;
  std::vector<int64_t> types_;
  std::vector<int> bytes_;
};

}  // namespace velora::vesmo
