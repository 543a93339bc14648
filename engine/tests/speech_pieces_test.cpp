#include "vesmo/speech_pieces.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "test_files.h"

namespace velora::vesmo {
namespace {

SpeechPieces test_pieces() {
  auto pieces = SpeechPieces::parse(test::read_bytes(test::model_file("spm.model")));
  EXPECT_TRUE(pieces.ok());
  return std::move(pieces).value();
}

int32_t id_of(const SpeechPieces& pieces, const std::string& text) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces.piece(i) == text) return static_cast<int32_t>(i);
  }
  ADD_FAILURE() << "no piece " << text;
  return -1;
}

TEST(SpeechPieces, DecodesLikeTheSentencePieceLibrary) {
  const SpeechPieces pieces = test_pieces();
  std::ifstream in(test::fixture("spm_cases.json"));
  const auto cases = nlohmann::json::parse(in)["cases"];
  ASSERT_GT(cases.size(), 300u);
  for (const auto& c : cases) {
    const auto ids = c["ids"].get<std::vector<int32_t>>();
    EXPECT_EQ(pieces.decode(ids, {}), c["text"].get<std::string>()) << c["ids"].dump();
  }
}

TEST(SpeechPieces, ReadsPiecesTypesAndBytePieces) {
  const SpeechPieces pieces = test_pieces();
  EXPECT_EQ(pieces.size(), 512u);
  EXPECT_EQ(pieces.piece(0), "<pad>");
  EXPECT_EQ(pieces.piece(4), "<|tr|>");
  const int32_t newline = id_of(pieces, "<0x0A>");
  EXPECT_EQ(pieces.byte_value(newline), 0x0A);
  EXPECT_EQ(pieces.type(newline), 6);  // the library's byte type
  EXPECT_EQ(pieces.byte_value(id_of(pieces, "<|en|>")), -1);
}

TEST(SpeechPieces, DecodingRules) {
  const SpeechPieces pieces = test_pieces();
  const int32_t c3 = id_of(pieces, "<0xC3>");
  const int32_t bc = id_of(pieces, "<0xBC>");
  const int32_t e2 = id_of(pieces, "<0xE2>");
  const int32_t x82 = id_of(pieces, "<0x82>");
  const int32_t mark = id_of(pieces, "\u2581");
  const int32_t a = id_of(pieces, "a");
  const std::vector<int32_t> control = {4, 5, 6, 7, 8};
  struct Case {
    std::vector<int32_t> ids;
    std::string text;
  } cases[] = {
      {{c3, bc}, "ü"},
      {{c3}, "\uFFFD"},
      // A truncated sequence is one replacement, as the web platform's decoder reads it.
      {{e2, x82, a}, "\uFFFDa"},
      {{0, 2, c3, 3, bc}, "ü"},
      {{4, 7, a, 5, 8}, "a"},
      {{a, 9999, -1, a}, "aa"},
      {{1}, "<unk>"},
      {{mark, a, mark, mark, a, mark}, "a  a"},
  };
  for (const Case& c : cases) EXPECT_EQ(pieces.decode(c.ids, control), c.text);
}

// Protocol-buffer bytes of a vocabulary: each piece as field 1 with text (1) and type (3).
std::vector<uint8_t> piece_message(const std::string& text, int type) {
  std::string inner = "\x0A" + std::string(1, static_cast<char>(text.size())) + text;
  if (type >= 0) inner += "\x18" + std::string(1, static_cast<char>(type));
  const std::string out = "\x0A" + std::string(1, static_cast<char>(inner.size())) + inner;
  return {out.begin(), out.end()};
}

TEST(SpeechPieces, ReadsTheProtocolBufferFieldByField) {
  std::vector<uint8_t> model = piece_message("<pad>", 3);
  const auto second = piece_message("\u2581hi", -1);
  model.insert(model.end(), second.begin(), second.end());
  // Skipped: a varint field, a fixed 32-bit field, another message.
  model.insert(model.end(), {0x10, 0x96, 0x01, 0x1D, 1, 2, 3, 4, 0x12, 0x02, 0x08, 0x01});
  auto pieces = SpeechPieces::parse(model);
  ASSERT_TRUE(pieces.ok());
  EXPECT_EQ(pieces->size(), 2u);
  EXPECT_EQ(pieces->type(0), 3);
  EXPECT_EQ(pieces->type(1), 1);
  EXPECT_EQ(pieces->decode(std::vector<int32_t>{1}, {}), "hi");

  // An unknown wire type ends the reading; what was read stands.
  auto ended = model;
  ended.insert(ended.end(), {0x0B, 0xFF, 0xFF});
  EXPECT_EQ(SpeechPieces::parse(ended)->size(), 2u);
}

TEST(SpeechPieces, DamagedModelsFail) {
  const auto full = test::read_bytes(test::model_file("spm.model"));
  const std::vector<uint8_t> cases[] = {
      {},
      piece_message("one", 1),
      {full.begin(), full.begin() + static_cast<std::ptrdiff_t>(full.size() / 2)},
      {0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F},
      {0x0A, 0x80},
  };
  for (const auto& bytes : cases) {
    EXPECT_EQ(SpeechPieces::parse(bytes).error(), "spm: model çözümlenemedi");
  }
}

}  // namespace
}  // namespace velora::vesmo
