#include "commands/file_rules.h"

#include <gtest/gtest.h>

#include "commands/legacy_rules.h"
#include "temp_dir.h"

namespace velora {
namespace {

TEST(FileRules, StemReplacesForbiddenCharactersAndTrimsWhiteSpace) {
  const std::pair<const char*, const char*> cases[] = {
      {"Rapor: 2025/1", "Rapor- 2025-1"},
      {"a/b:c", "a-b-c"},
      {"   ", "belge"},
      {"", "belge"},
      {"\"*/:<>?\\|", "---------"},
      {"  iç  boşluk  ", "iç  boşluk"},
      {"\u00A0\u3000Not\u2028", "Not"},  // non-breaking, ideographic space, line separator
      {"\u0085x\u200B", "x\u200B"},      // zero-width space is not white space
      {"::", "--"},
  };
  for (const auto& [title, stem] : cases) EXPECT_EQ(file_name_stem(title), stem) << title;
}

TEST(FileRules, ImageSubtypeFromExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"jpg", "jpeg"},    {"jpeg", "jpeg"},  {"jpe", "jpeg"}, {"jfif", "jpeg"},
      {"svg", "svg+xml"}, {"ico", "x-icon"}, {"tif", "tiff"}, {"tiff", "tiff"},
      {"png", "png"},     {"webp", "webp"},  {"txt", "txt"}};
  for (const auto& [extension, subtype] : cases) EXPECT_EQ(image_subtype(extension), subtype);
}

TEST(FileRules, ExtensionOfTheChosenFile) {
  EXPECT_EQ(lowercase_extension("/x/photo.JPG"), "jpg");
  EXPECT_EQ(lowercase_extension("/x/archive.tar.GZ"), "gz");
  EXPECT_EQ(lowercase_extension("/x/RESİM.PNG"), "png");
  EXPECT_EQ(lowercase_extension("/x/noextension"), std::nullopt);
  EXPECT_EQ(lowercase_extension("/x/.hidden"), std::nullopt);
  EXPECT_EQ(lowercase_extension("/x/trailing."), std::nullopt);
  EXPECT_EQ(lowercase_extension("/x/bad.\xff"), std::nullopt);
}

TEST(FileRules, TextExportTypes) {
  EXPECT_EQ(text_export_type("html").title, "HTML Olarak Dışa Aktar");
  EXPECT_EQ(text_export_type("md").filter.name, "Markdown");
  const auto other = text_export_type("pdf");
  EXPECT_EQ(other.title, "TXT Olarak Dışa Aktar");
  EXPECT_EQ(other.filter.name, "Metin Dosyası");
  EXPECT_EQ(other.filter.extensions, std::vector<std::string>{"txt"});
}

TEST(FileRules, ExternalLinksAreWebAddressesWithAHost) {
  struct Case {
    const char* url;
    const char* normalized;  // null when refused
    const char* error;
  };
  const Case cases[] = {
      {"https://example.com/a?b=c#d", "https://example.com/a?b=c#d", nullptr},
      {"HTTP://Example.com", "http://Example.com/", nullptr},
      {"https://example.com:443/x", "https://example.com/x", nullptr},
      {"mailto:someone@example.com", nullptr, "Yalnızca http/https bağlantıları açılabilir"},
      {"file:///etc/passwd", nullptr, "Yalnızca http/https bağlantıları açılabilir"},
      {"javascript:alert(1)", nullptr, "Yalnızca http/https bağlantıları açılabilir"},
      {"https:///nohost", nullptr, "Geçersiz bağlantı"},
      {"not a url", nullptr, "Geçersiz bağlantı"},
      {"", nullptr, "Geçersiz bağlantı"},
  };
  for (const auto& c : cases) {
    const auto link = external_link(c.url);
    if (c.normalized != nullptr) {
      ASSERT_TRUE(link) << c.url;
      EXPECT_EQ(link.value(), c.normalized);
    } else {
      ASSERT_FALSE(link) << c.url;
      EXPECT_EQ(link.error(), c.error) << c.url;
    }
  }
}

TEST(FileRules, LegacyKeysNeverReachOutsideTheFolder) {
  EXPECT_TRUE(is_legacy_key("sections"));
  EXPECT_TRUE(is_legacy_key("velora_last-1"));
  EXPECT_TRUE(is_legacy_key(std::string(64, 'a')));
  EXPECT_FALSE(is_legacy_key(std::string(65, 'a')));
  for (const char* key : {"", "a.b", "../x", "a/b", "a\\b", "ş", "a b"}) {
    EXPECT_FALSE(is_legacy_key(key)) << key;
  }
}

TEST(FileRules, DialogsOpenWhereTheUserLastChoseOrInTheUsualFolder) {
  const testing::TempDir root;
  const auto documents = root.path() / "Belgeler";
  const auto last = root.path() / "Projeler";
  std::filesystem::create_directories(documents);
  std::filesystem::create_directories(last);
  const auto home = root.path();
  const auto gone = root.path() / "silindi";
  struct Case {
    std::optional<std::filesystem::path> last, usual;
    std::filesystem::path start;
  };
  const Case cases[] = {
      {std::nullopt, documents, documents},  // first dialog
      {last, documents, last},               // where the user chose before
      {gone, documents, documents},          // that folder has been removed since
      {std::nullopt, gone, home},            // the usual folder does not exist
      {std::nullopt, std::nullopt, home},    // the desktop names none
  };
  for (const auto& c : cases) EXPECT_EQ(dialog_start_folder(c.last, c.usual, home), c.start);
}

}  // namespace
}  // namespace velora
