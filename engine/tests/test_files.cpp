#include "test_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace velora::vesmo::test {

std::string fixture(const std::string& name) {
  return std::string(VESMO_FIXTURE_DIR) + "/" + name;
}

std::string model_file(const std::string& name) {
  return std::string(VESMO_TEST_MODEL_DIR) + "/" + name;
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "missing " << path;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

NpyArray array_member(const ZipEntries& entries, const std::string& name) {
  const auto found = entries.find(name);
  EXPECT_NE(found, entries.end()) << name;
  if (found == entries.end()) return {};
  auto array = parse_npy(found->second.bytes());
  EXPECT_TRUE(array.ok()) << name << ": " << (array.ok() ? "" : array.error());
  return array.ok() ? std::move(array).value() : NpyArray{};
}

}  // namespace velora::vesmo::test
