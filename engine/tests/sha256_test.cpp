#include "velora/sha256.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "test_files.h"

namespace velora::vesmo {
namespace {

TEST(Sha256, AgreesWithTheDigestsTheModelGeneratorWrote) {
  std::ifstream in(test::model_file("model-config.json"));
  const auto config = nlohmann::json::parse(in);
  for (const auto& file : config["files"]) {
    const auto bytes = test::read_bytes(test::model_file(file["path"]));
    EXPECT_EQ(sha256_hex(bytes), file["sha"].get<std::string>()) << file["path"];
  }
}

}  // namespace
}  // namespace velora::vesmo
