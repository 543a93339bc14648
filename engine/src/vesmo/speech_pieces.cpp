#include "vesmo/speech_pieces.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "velora/hex.h"
#include "velora/text.h"
#include "vesmo/utf8.h"

namespace velora::vesmo {
namespace {

// Protocol buffer wire types.
constexpr uint64_t kVarint = 0;
constexpr uint64_t kFixed64 = 1;
constexpr uint64_t kLengthDelimited = 2;
constexpr uint64_t kFixed32 = 5;

// A bounds-checked cursor over protocol-buffer bytes.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool at_end() const { return pos_ >= bytes_.size(); }

  std::optional<uint64_t> varint() {
    uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_end()) return std::nullopt;
      const uint8_t byte = bytes_[pos_++];
      value |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    return std::nullopt;
  }

  std::optional<std::span<const uint8_t>> take(uint64_t length) {
    if (length > bytes_.size() - pos_) return std::nullopt;
    const auto out = bytes_.subspan(pos_, length);
    pos_ += length;
    return out;
  }

  // Skips a field of a known wire type; false when truncated.
  bool skip(uint64_t wire_type) {
    switch (wire_type) {
      case kVarint:
        return varint().has_value();
      case kFixed64:
        return take(8).has_value();
      case kFixed32:
        return take(4).has_value();
      default: {
        const auto length = varint();
        return length && take(*length);
      }
    }
  }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t pos_ = 0;
};

bool is_known_wire_type(uint64_t wire_type) {
  return wire_type == kVarint || wire_type == kFixed64 || wire_type == kLengthDelimited ||
         wire_type == kFixed32;
}

struct Piece {
  std::string text;
  int64_t type = 1;
};

std::optional<Piece> read_piece(std::span<const uint8_t> message) {
  Piece piece;
  Reader reader(message);
  while (!reader.at_end()) {
    const auto key = reader.varint();
    if (!key) return std::nullopt;
    const uint64_t field = *key >> 3;
    const uint64_t wire_type = *key & 7;
    if (!is_known_wire_type(wire_type)) break;
    if (field == 1 && wire_type == kLengthDelimited) {
      const auto length = reader.varint();
      if (!length) return std::nullopt;
      const auto text = reader.take(*length);
      if (!text) return std::nullopt;
      piece.text = decode_utf8(*text);
    } else if (field == 3 && wire_type == kVarint) {
      const auto type = reader.varint();
      if (!type) return std::nullopt;
      piece.type = static_cast<int64_t>(*type);
    } else if (!reader.skip(wire_type)) {
      return std::nullopt;
    }
  }
  return piece;
}

// <0x0A> and the like: the whole text is the six characters.
int byte_of_piece(std::string_view text) {
  if (text.size() != 6 || !text.starts_with("<0x") || text[5] != '>') return -1;
  const int high = hex_digit_value(text[3]);
  const int low = hex_digit_value(text[4]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace

Result<SpeechPieces> SpeechPieces::parse(std::span<const uint8_t> model) {
  SpeechPieces vocabulary;
  Reader reader(model);
  while (!reader.at_end()) {
    const auto key = reader.varint();
    if (!key) return fail("spm: model çözümlenemedi");
    const uint64_t field = *key >> 3;
    const uint64_t wire_type = *key & 7;
    if (!is_known_wire_type(wire_type)) break;
    if (wire_type == kLengthDelimited && field == 1) {
      const auto length = reader.varint();
      if (!length) return fail("spm: model çözümlenemedi");
      const auto message = reader.take(*length);
      if (!message) return fail("spm: model çözümlenemedi");
      auto piece = read_piece(*message);
      if (!piece) return fail("spm: model çözümlenemedi");
      vocabulary.pieces_.push_back(std::move(piece->text));
      vocabulary.types_.push_back(piece->type);
    } else if (!reader.skip(wire_type)) {
      return fail("spm: model çözümlenemedi");
    }
  }
  if (vocabulary.pieces_.size() < 2) return fail("spm: model çözümlenemedi");
  vocabulary.bytes_.reserve(vocabulary.pieces_.size());
  for (const std::string& text : vocabulary.pieces_)
    vocabulary.bytes_.push_back(byte_of_piece(text));
  return vocabulary;
}

std::string SpeechPieces::decode(std::span<const int32_t> ids,
                                 std::span<const int32_t> control) const {
  std::string text;
  std::vector<uint8_t> pending;
  const auto flush = [&] {
    append_decoded_utf8(text, pending);
    pending.clear();
  };
  for (const int32_t id : ids) {
    if (id == 0 || id == 2 || id == 3) continue;
    if (std::find(control.begin(), control.end(), id) != control.end()) continue;
    const bool known = id >= 0 && static_cast<std::size_t>(id) < pieces_.size();
    if (known && bytes_[id] >= 0) {
      pending.push_back(static_cast<uint8_t>(bytes_[id]));
      continue;
    }
    flush();
    if (known) text += pieces_[id];
  }
  flush();

  // The word-boundary mark U+2581 becomes a space.
  static constexpr std::string_view kMark = "\xE2\x96\x81";
  std::string spaced;
  spaced.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, kMark.size(), kMark) == 0) {
      spaced += ' ';
      i += kMark.size();
    } else {
      spaced += text[i++];
    }
  }
  return std::string(trim_js_white_space(spaced));
}

}  // namespace velora::vesmo
