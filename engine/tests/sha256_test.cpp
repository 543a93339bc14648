#include "vesmo/sha256.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string_view>

#include "test_files.h"

namespace vesmo {
namespace {

std::span<const uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex(bytesOf("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256Hex(bytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  const std::string million(1000000, 'a');
  EXPECT_EQ(sha256Hex(bytesOf(million)),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, PiecewiseUpdatesGiveTheSameDigest) {
  const std::string text(1000, 'x');
  Sha256 hash;
  for (std::size_t at = 0, step = 1; at < text.size(); at += step, step = step % 97 + 13) {
    hash.update(bytesOf(std::string_view(text).substr(at, step)));
  }
  const auto digest = hash.finish();
  Sha256 whole;
  whole.update(bytesOf(text));
  EXPECT_EQ(digest, whole.finish());
}

TEST(Sha256, AgreesWithTheDigestsTheModelGeneratorWrote) {
  std::ifstream in(test::modelFile("model-config.json"));
  const auto config = nlohmann::json::parse(in);
  for (const auto& file : config["files"]) {
    const auto bytes = test::readBytes(test::modelFile(file["path"]));
    EXPECT_EQ(sha256Hex(bytes), file["sha"].get<std::string>()) << file["path"];
  }
}

}  // namespace
}  // namespace vesmo
