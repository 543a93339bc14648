#include <gtest/gtest.h>

#include <cstring>

#include "test_files.h"
#include "vesmo/load_model_tables.h"
#include "vesmo/npy.h"
#include "vesmo/npz.h"
#include "vesmo/zip.h"

namespace vesmo {
namespace {

std::vector<uint8_t> npzFixture(const std::string& name) {
  return test::readBytes(test::fixture("npz/" + name));
}

void expectFormulaArrays(const ZipEntries& entries) {
  const NpyArray a = test::arrayMember(entries, "a.npy");
  EXPECT_EQ(a.type, NpyArray::Type::Float32);
  EXPECT_EQ(a.shape, (std::vector<int64_t>{3, 4}));
  for (std::size_t i = 0; i < a.f32.size(); ++i) EXPECT_EQ(a.f32[i], i * 0.25f - 1) << i;
  const NpyArray b = test::arrayMember(entries, "b.npy");
  EXPECT_EQ(b.type, NpyArray::Type::Float64);
  ASSERT_EQ(b.f64.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(b.f64[i], i / 3.0) << i;
  const NpyArray s = test::arrayMember(entries, "s.npy");
  EXPECT_TRUE(s.shape.empty());
  EXPECT_EQ(s.f32, std::vector<float>{2.5f});
}

TEST(Npz, ReadsStoredMembersAsViewsIntoTheArchive) {
  const auto archive = npzFixture("stored.npz");
  const auto entries = unzipEntries(archive);
  ASSERT_TRUE(entries.ok()) << entries.error();
  EXPECT_EQ(entries->size(), 3u);
  expectFormulaArrays(*entries);
  const auto view = entries->at("a.npy").bytes();
  EXPECT_GE(view.data(), archive.data());
  EXPECT_LE(view.data() + view.size(), archive.data() + archive.size());
}

TEST(Npz, InflatesCompressedMembers) {
  const auto entries = unzipEntries(npzFixture("compressed.npz"));
  ASSERT_TRUE(entries.ok()) << entries.error();
  expectFormulaArrays(*entries);
}

TEST(Npz, FindsTheEndRecordAtMostSixtySixThousandBytesFromTheEnd) {
  EXPECT_TRUE(unzipEntries(npzFixture("end_record_at_limit.npz")).ok());
  EXPECT_EQ(unzipEntries(npzFixture("end_record_beyond.npz")).error(),
            "npz: ZIP son kaydı bulunamadı");
}

TEST(Npz, DamagedArchivesFailWithTheirMessage) {
  const auto good = npzFixture("stored.npz");
  const auto members = listZipMembers(good);
  ASSERT_TRUE(members.ok());
  const std::size_t end = good.size() - 22;
  const std::size_t central = good[end + 16] | (good[end + 17] << 8);
  const auto patched = [&](std::size_t at, std::vector<uint8_t> bytes) {
    auto copy = good;
    std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(at));
    return copy;
  };
  // Deflated, and the first block header names the reserved block type.
  auto deflatedGarbage = patched(central + 10, {8, 0});
  deflatedGarbage[30 + good[26] + good[28]] = 0xFF;
  struct Case {
    std::vector<uint8_t> archive;
    std::string error;
  } cases[] = {
      {{}, "npz: ZIP son kaydı bulunamadı"},
      {{0x50, 0x4B, 0x05}, "npz: ZIP son kaydı bulunamadı"},
      {patched(end + 16, {0xF0, 0xFF, 0xFF, 0x7F}), "npz: merkezi dizin bozuk"},
      {patched(central, {0, 0}), "npz: merkezi dizin bozuk"},
      {patched(central + 28, {0xFF, 0xFF}), "npz: merkezi dizin bozuk"},
      {patched(central + 42, {0xFF, 0xFF, 0xFF, 0x00}), "npz: yerel başlık bozuk"},
      {patched(central + 20, {0xFF, 0xFF, 0xFF, 0x00}), "npz: yerel başlık bozuk"},
      {patched(0, {0, 0}), "npz: yerel başlık bozuk"},
      {patched(central + 10, {12, 0}), "npz: bilinmeyen sıkıştırma yöntemi 12"},
      {deflatedGarbage, "npz: sıkıştırılmış giriş bozuk"},
  };
  for (const Case& c : cases) {
    const auto entries = unzipEntries(c.archive);
    ASSERT_FALSE(entries.ok()) << c.error;
    EXPECT_EQ(entries.error(), c.error);
  }
}

TEST(Npy, ReadsNumpyHeaders) {
  const auto v2 = parseNpy(npzFixture("version2.npy"));
  ASSERT_TRUE(v2.ok()) << v2.error();
  EXPECT_EQ(v2->shape, (std::vector<int64_t>{3, 4}));
  EXPECT_EQ(v2->f32[11], 11 * 0.25f - 1);
  const auto f64 = parseNpy(npzFixture("float64.npy"));
  ASSERT_TRUE(f64.ok());
  EXPECT_EQ(f64->f64[4], 4 / 3.0);
  const auto scalar = parseNpy(npzFixture("scalar.npy"));
  ASSERT_TRUE(scalar.ok());
  EXPECT_EQ(scalar->f32, std::vector<float>{2.5f});
}

TEST(Npy, RefusesWhatItCannotRead) {
  EXPECT_EQ(parseNpy(npzFixture("fortran.npy")).error(), "npy: Fortran sırası desteklenmiyor");
  EXPECT_EQ(parseNpy(npzFixture("int32.npy")).error(), "npy: desteklenmeyen dtype <i4");
  EXPECT_EQ(parseNpy(npzFixture("big_endian.npy")).error(), "npy: desteklenmeyen dtype >f4");

  const auto header = [](const std::string& text, std::size_t dataBytes) {
    const std::string file = std::string("\x93NUMPY\x01\x00", 8) + static_cast<char>(text.size()) +
                             '\0' + text + std::string(dataBytes, '\0');
    return std::vector<uint8_t>(file.begin(), file.end());
  };
  struct Case {
    std::vector<uint8_t> bytes;
    std::string error;
  } cases[] = {
      {{}, "npy: imza hatalı"},
      {{0x93, 'N', 'U', 'M', 'P', 'X', 1, 0, 0, 0}, "npy: imza hatalı"},
      {{0x93, 'N', 'U', 'M', 'P', 'Y', 1, 0, 200, 0}, "npy: başlık bozuk"},
      {{0x93, 'N', 'U', 'M', 'P', 'Y', 2, 0, 0, 0}, "npy: başlık bozuk"},
      {header("{'descr': '<f4', 'shape': (3,), }", 8), "npy: veri eksik"},
      {header("{'descr': '<f4', 'shape': (4294967296, 4294967296, 16), }", 8), "npy: veri eksik"},
      {header("{'descr': '<f4', 'shape': (3L,), }", 12), "npy: başlık bozuk"},
      {header("{'descr': '<f4', }", 4), "npy: başlık bozuk"},
  };
  for (const Case& c : cases) EXPECT_EQ(parseNpy(c.bytes).error(), c.error);
  EXPECT_TRUE(parseNpy(header("{'descr': '<f4', 'shape': (3,), }", 12)).ok());
}

TEST(ModelTables, LoadsTheTestModel) {
  const auto tables = loadModelTables(test::readBytes(test::modelFile("fbank.npz")),
                                      test::readBytes(test::modelFile("passes.npz")));
  ASSERT_TRUE(tables.ok()) << tables.error();
  EXPECT_EQ(tables->window.size(), 400u);
  EXPECT_EQ(tables->window[0], 0.0);
  EXPECT_EQ(tables->melRows, 257);
  EXPECT_EQ(tables->melCols, 80);
  EXPECT_EQ(tables->passCount, 3);
  EXPECT_EQ(tables->passDim, 256);
  EXPECT_EQ(tables->gates.size(), 3u);
}

TEST(ModelTables, AMissingMemberOrMisfitFails) {
  const auto fbank = test::readBytes(test::modelFile("fbank.npz"));
  const auto passes = test::readBytes(test::modelFile("passes.npz"));
  EXPECT_EQ(loadModelTables(passes, fbank).error(), "npz: üye bulunamadı: window.npy");
  EXPECT_EQ(loadModelTables(fbank, fbank).error(), "npz: üye bulunamadı: gates.npy");

  ModelTables tables;
  const auto npy = [](std::vector<float> values, std::vector<int64_t> shape) {
    return writeNpyFloat32(values, shape);
  };
  EXPECT_EQ(
      readPassTables(npy({1, 1}, {2}), npy(std::vector<float>(3 * 4), {3, 4}), tables).error(),
      "passes.npz: pass_embed.npy ve gates.npy boyutu uyumsuz (3, 4 / 2)");
  EXPECT_EQ(readPassTables(npy({1}, {1}), npy({1, 2}, {2}), tables).error(),
            "passes.npz: pass_embed.npy boyutu uyumsuz (2)");
  EXPECT_EQ(readFbankTables(npy({1}, {1}), npy({1}, {1, 1}), tables).error(),
            "fbank.npz: window.npy 400 değer olmalı (1)");
}

}  // namespace
}  // namespace vesmo
