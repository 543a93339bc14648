#include <gtest/gtest.h>

#include <cstring>

#include "test_files.h"
#include "vesmo/load_model_tables.h"
#include "vesmo/npy.h"
#include "vesmo/npz.h"
#include "vesmo/zip.h"

namespace velora::vesmo {
namespace {

std::vector<uint8_t> npz_fixture(const std::string& name) {
  return test::read_bytes(test::fixture("npz/" + name));
}

void expect_formula_arrays(const ZipEntries& entries) {
  const NpyArray a = test::array_member(entries, "a.npy");
  EXPECT_EQ(a.type, NpyArray::Type::Float32);
  EXPECT_EQ(a.shape, (std::vector<int64_t>{3, 4}));
  for (std::size_t i = 0; i < a.f32.size(); ++i) EXPECT_EQ(a.f32[i], i * 0.25f - 1) << i;
  const NpyArray b = test::array_member(entries, "b.npy");
  EXPECT_EQ(b.type, NpyArray::Type::Float64);
  ASSERT_EQ(b.f64.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(b.f64[i], i / 3.0) << i;
  const NpyArray s = test::array_member(entries, "s.npy");
  EXPECT_TRUE(s.shape.empty());
  EXPECT_EQ(s.f32, std::vector<float>{2.5f});
}

TEST(Npz, ReadsStoredMembersAsViewsIntoTheArchive) {
  const auto archive = npz_fixture("stored.npz");
  const auto entries = unzip_entries(archive);
  ASSERT_TRUE(entries.ok()) << entries.error();
  EXPECT_EQ(entries->size(), 3u);
  expect_formula_arrays(*entries);
  const auto view = entries->at("a.npy").bytes();
  EXPECT_GE(view.data(), archive.data());
  EXPECT_LE(view.data() + view.size(), archive.data() + archive.size());
}

TEST(Npz, InflatesCompressedMembers) {
  const auto entries = unzip_entries(npz_fixture("compressed.npz"));
  ASSERT_TRUE(entries.ok()) << entries.error();
  expect_formula_arrays(*entries);
}

TEST(Npz, FindsTheEndRecordAtMostSixtySixThousandBytesFromTheEnd) {
  EXPECT_TRUE(unzip_entries(npz_fixture("end_record_at_limit.npz")).ok());
  EXPECT_EQ(unzip_entries(npz_fixture("end_record_beyond.npz")).error(),
            "npz: ZIP son kaydı bulunamadı");
}

TEST(Npz, DamagedArchivesFailWithTheirMessage) {
  const auto good = npz_fixture("stored.npz");
  const auto members = list_zip_members(good);
  ASSERT_TRUE(members.ok());
  const std::size_t end = good.size() - 22;
  const std::size_t central = good[end + 16] | (good[end + 17] << 8);
  const auto patched = [&](std::size_t at, std::vector<uint8_t> bytes) {
    auto copy = good;
    std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(at));
    return copy;
  };
  // Deflated, and the first block header names the reserved block type.
  auto deflated_garbage = patched(central + 10, {8, 0});
  deflated_garbage[30 + good[26] + good[28]] = 0xFF;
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
      {deflated_garbage, "npz: sıkıştırılmış giriş bozuk"},
  };
  for (const Case& c : cases) {
    const auto entries = unzip_entries(c.archive);
    ASSERT_FALSE(entries.ok()) << c.error;
    EXPECT_EQ(entries.error(), c.error);
  }
}

TEST(Npy, ReadsNumpyHeaders) {
  const auto v2 = parse_npy(npz_fixture("version2.npy"));
  ASSERT_TRUE(v2.ok()) << v2.error();
  EXPECT_EQ(v2->shape, (std::vector<int64_t>{3, 4}));
  EXPECT_EQ(v2->f32[11], 11 * 0.25f - 1);
  const auto f64 = parse_npy(npz_fixture("float64.npy"));
  ASSERT_TRUE(f64.ok());
  EXPECT_EQ(f64->f64[4], 4 / 3.0);
  const auto scalar = parse_npy(npz_fixture("scalar.npy"));
  ASSERT_TRUE(scalar.ok());
  EXPECT_EQ(scalar->f32, std::vector<float>{2.5f});
}

TEST(Npy, RefusesWhatItCannotRead) {
  EXPECT_EQ(parse_npy(npz_fixture("fortran.npy")).error(), "npy: Fortran sırası desteklenmiyor");
  EXPECT_EQ(parse_npy(npz_fixture("int32.npy")).error(), "npy: desteklenmeyen dtype <i4");
  EXPECT_EQ(parse_npy(npz_fixture("big_endian.npy")).error(), "npy: desteklenmeyen dtype >f4");

  const auto header = [](const std::string& text, std::size_t data_bytes) {
    const std::string file = std::string("\x93NUMPY\x01\x00", 8) + static_cast<char>(text.size()) +
                             '\0' + text + std::string(data_bytes, '\0');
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
  for (const Case& c : cases) EXPECT_EQ(parse_npy(c.bytes).error(), c.error);
  EXPECT_TRUE(parse_npy(header("{'descr': '<f4', 'shape': (3,), }", 12)).ok());
}

TEST(ModelTables, LoadsTheTestModel) {
  const auto tables = load_model_tables(test::read_bytes(test::model_file("fbank.npz")),
                                        test::read_bytes(test::model_file("passes.npz")));
  ASSERT_TRUE(tables.ok()) << tables.error();
  EXPECT_EQ(tables->window.size(), 400u);
  EXPECT_EQ(tables->window[0], 0.0);
  EXPECT_EQ(tables->mel_rows, 257);
  EXPECT_EQ(tables->mel_cols, 80);
  EXPECT_EQ(tables->pass_count, 3);
  EXPECT_EQ(tables->pass_dim, 256);
  EXPECT_EQ(tables->gates.size(), 3u);
}

TEST(ModelTables, AMissingMemberOrMisfitFails) {
  const auto fbank = test::read_bytes(test::model_file("fbank.npz"));
  const auto passes = test::read_bytes(test::model_file("passes.npz"));
  EXPECT_EQ(load_model_tables(passes, fbank).error(), "npz: üye bulunamadı: window.npy");
  EXPECT_EQ(load_model_tables(fbank, fbank).error(), "npz: üye bulunamadı: gates.npy");

  ModelTables tables;
  const auto npy = [](std::vector<float> values, std::vector<int64_t> shape) {
    return write_npy_float32(values, shape);
  };
  EXPECT_EQ(
      read_pass_tables(npy({1, 1}, {2}), npy(std::vector<float>(3 * 4), {3, 4}), tables).error(),
      "passes.npz: pass_embed.npy ve gates.npy boyutu uyumsuz (3, 4 / 2)");
  EXPECT_EQ(read_pass_tables(npy({1}, {1}), npy({1, 2}, {2}), tables).error(),
            "passes.npz: pass_embed.npy boyutu uyumsuz (2)");
  EXPECT_EQ(read_fbank_tables(npy({1}, {1}), npy({1}, {1, 1}), tables).error(),
            "fbank.npz: window.npy 400 değer olmalı (1)");
}

}  // namespace
}  // namespace velora::vesmo
