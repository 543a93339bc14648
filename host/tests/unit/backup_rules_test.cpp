#include "commands/backup_rules.h"

#include <gtest/gtest.h>

#include <chrono>

#include "temp_dir.h"

namespace velora {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

SystemTime at(std::int64_t milliseconds) {
  return SystemTime{} + std::chrono::milliseconds(milliseconds);
}

// 2025-03-04T09:05:07.123Z
const SystemTime kMorning = at(1741079107123);

TEST(BackupRules, TimeStampsAndNamesAreUtc) {
  EXPECT_EQ(backup_time_stamp(kMorning), "2025-03-04T09-05-07");
  EXPECT_EQ(utc_date(kMorning), "2025-03-04");
  EXPECT_EQ(backup_time_stamp(at(-1000)), "1970-01-01T00-00-00");
  // 23:59:59 in Istanbul (UTC+3) is still the previous afternoon in UTC.
  EXPECT_EQ(manual_backup_name(at(1741121999000)), "velora-yedek-2025-03-04T20-59-59.json");
  EXPECT_EQ(auto_backup_name(std::nullopt, kMorning), "velora-oto-2025-03-04.json");
  EXPECT_EQ(auto_backup_name("abc-1", kMorning), "velora-oto-abc-1-2025-03-04.json");
}

TEST(BackupRules, UsableAccountIds) {
  const std::string longest(64, 'a');
  EXPECT_EQ(usable_account_id(Json{{"account_uid", "0f4c-ab12"}}), "0f4c-ab12");
  EXPECT_EQ(usable_account_id(Json{{"account_uid", longest}}), longest);
  for (const Json& payload :
       {Json{{"account_uid", nullptr}}, Json{{"account_uid", std::string(65, 'a')}},
        Json{{"account_uid", "with_underscore"}}, Json{{"account_uid", ""}},
        Json{{"account_uid", 42}}, Json{{"account_uid", "../x"}}, Json::object(), Json::array(),
        Json("text")}) {
    EXPECT_EQ(usable_account_id(payload), std::nullopt) << payload.dump();
  }
}

TEST(BackupRules, AutoBackupSets) {
  const std::optional<std::string> a = "A-1";
  struct Case {
    const char* name;
    bool in_a;
    bool in_no_id;
  };
  const Case cases[] = {
      {"velora-oto-A-1-2025-03-04.json", true, false},
      {"velora-oto-2025-03-04.json", false, true},
      {"velora-oto-B-2025-03-04.json", false, false},
      {"velora-oto-A-1-2025-3-04.json", false, false},
      {"velora-oto-A-1-2025-03-04.JSON", false, false},
      {"Velora-oto-2025-03-04.json", false, false},
      {"velora-yedek-2025-03-04T09-05-07.json", false, false},
      {"velora-oto-A-1-A-1-2025-03-04.json", false, false},
      {"velora-oto-.json", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(in_auto_backup_set(c.name, a), c.in_a) << c.name;
    EXPECT_EQ(in_auto_backup_set(c.name, std::nullopt), c.in_no_id) << c.name;
  }
}

TEST(BackupRules, RotationKeepsTheNewestSevenOfOneSetOnly) {
  std::vector<std::string> names;
  for (int day = 9; day >= 1; --day)
    names.push_back("velora-oto-A-2025-03-0" + std::to_string(day) + ".json");
  names.push_back("velora-oto-B-2025-03-01.json");
  names.push_back("velora-oto-2025-03-01.json");
  names.push_back("velora-yedek-2025-03-01T00-00-00.json");
  const auto rotation = plan_rotation(names, "A");
  EXPECT_EQ(rotation.to_delete, (std::vector<std::string>{"velora-oto-A-2025-03-01.json",
                                                          "velora-oto-A-2025-03-02.json"}));
  EXPECT_EQ(rotation.kept, 7u);
  EXPECT_EQ(plan_rotation(names, std::nullopt).kept, 1u);
  EXPECT_TRUE(plan_rotation(names, std::nullopt).to_delete.empty());
}

TEST(BackupRules, PayloadThatCannotBeWrittenIsAnError) {
  const Json payload{{"velora_version", "1.0.0"}, {"sections", Json::array()}};
  EXPECT_EQ(backup_json(payload, -1).value(), R"({"velora_version":"1.0.0","sections":[]})");
  EXPECT_EQ(backup_json(payload, 2).value(),
            "{\n  \"velora_version\": \"1.0.0\",\n  \"sections\": []\n}");
  const auto broken = backup_json(Json{{"title", std::string("\xff\xfe")}}, -1);
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().starts_with("Yedek JSON olarak yazılamadı: "));
}

TEST(BackupRules, BackupTextDropsByteOrderMarksThenParses) {
  EXPECT_EQ(parse_backup_text("\xEF\xBB\xBF\xEF\xBB\xBF{\"sections\":[]}").value(),
            (Json{{"sections", Json::array()}}));
  EXPECT_FALSE(parse_backup_text("\xff{}"));
  const auto invalid = parse_backup_text("{nope");
  ASSERT_FALSE(invalid);
  EXPECT_TRUE(invalid.error().starts_with("Geçersiz yedek dosyası: ")) << invalid.error();
}

void touch(const std::filesystem::path& file, std::int64_t seconds) {
  std::filesystem::last_write_time(
      file,
      std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds(seconds)}));
}

TEST(BackupRules, FindsTheFiveNewestValidBackups) {
  TempDir dir;
  const std::string valid = R"({"sections":[]})";
  const auto downloads = dir.path() / "Downloads";
  const auto backups = dir.path() / "backups";
  std::filesystem::create_directories(downloads);
  std::filesystem::create_directories(backups);
  // Seven daily copies and two manual backups, plus files that never count.
  for (int day = 1; day <= 7; ++day) {
    touch(dir.write("backups/velora-oto-2025-03-0" + std::to_string(day) + ".json", valid),
          1000 + day);
  }
  touch(dir.write("Downloads/velora-yedek-a.json", "\xEF\xBB\xBF" + valid), 1010);
  touch(dir.write("Downloads/velora-yedek-b.json", valid), 1004);
  touch(dir.write("Downloads/velora-yedek-nosections.json", R"({"x":1})"), 2000);
  touch(dir.write("Downloads/velora-yedek-upper.JSON", valid), 2000);
  touch(dir.write("Downloads/velora-yedek-empty.json", ""), 2000);
  touch(dir.write("Downloads/velora-yedek-broken.json", "{"), 2000);
  touch(dir.write("Downloads/other.json", valid), 2000);
  touch(dir.write("backups/velora-yedek-wrongplace.json", valid), 2000);

  std::vector<BackupEntry> scanned = scan_backup_place({downloads, kManualPrefix, "backup"});
  const auto autos = scan_backup_place({backups, kAutoPrefix, "auto"});
  scanned.insert(scanned.end(), autos.begin(), autos.end());
  ASSERT_EQ(scanned.size(), 9u);

  const auto latest = latest_backups(scanned);
  std::vector<std::string> names;
  for (const auto& entry : latest) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"velora-yedek-a.json", "velora-oto-2025-03-07.json",
                                             "velora-oto-2025-03-06.json",
                                             "velora-oto-2025-03-05.json", "velora-yedek-b.json"}));
  EXPECT_EQ(latest[0].kind, "backup");
  EXPECT_EQ(latest[0].modified, 1010u);
  EXPECT_EQ(latest[0].size, valid.size() + 3);
  EXPECT_EQ(to_json(latest[1]).dump(),
            Json({{"name", "velora-oto-2025-03-07.json"},
                  {"path", (backups / "velora-oto-2025-03-07.json").string()},
                  {"size", valid.size()},
                  {"modified", 1007},
                  {"kind", "auto"}})
                .dump());
}

TEST(BackupRules, ListingDropsARepeatAndKeepsScanOrderOnTies) {
  const BackupEntry a{"a", "/d/a", 1, 5, "backup"};
  const BackupEntry b{"b", "/d/b", 1, 5, "auto"};
  const auto latest = latest_backups({a, a, b});
  ASSERT_EQ(latest.size(), 2u);
  EXPECT_EQ(latest[0].name, "a");
  EXPECT_EQ(latest[1].name, "b");
  EXPECT_TRUE(scan_backup_place({"/does/not/exist", kAutoPrefix, "auto"}).empty());
}

TEST(BackupRules, ImportPathAcceptance) {
  TempDir dir;
  const std::string valid = R"({"sections":[]})";
  const auto downloads = dir.path() / "Downloads";
  const auto desktop = dir.path() / "Desktop";
  const auto backups = dir.path() / "Velora" / "backups";
  for (const auto& folder : {downloads, desktop, backups, dir.path() / "Documents"}) {
    std::filesystem::create_directories(folder);
  }
  const std::vector<std::filesystem::path> places = {downloads, desktop, backups};
  dir.write("Downloads/velora-yedek-1.json", valid);
  dir.write("Downloads/velora-yedek-2.JSON", valid);
  dir.write("Downloads/VELORA-YEDEK-3.json", valid);
  dir.write("Downloads/velora-yedek-empty.json", "");
  dir.write("Downloads/velora-yedek-notjson.txt", valid);
  dir.write("Desktop/deep/er/velora-oto-2025-03-04.json", valid);
  dir.write("Documents/velora-yedek-4.json", valid);
  dir.write("Velora/backups/velora-oto-2025-03-04.json", valid);
  std::filesystem::create_symlink(dir.path() / "Documents" / "velora-yedek-4.json",
                                  downloads / "velora-yedek-link.json");
  std::filesystem::create_symlink(downloads / "velora-yedek-1.json",
                                  dir.path() / "Documents" / "velora-yedek-into.json");
  std::filesystem::create_directory(downloads / "velora-yedek-folder.json");
  std::filesystem::resize_file(dir.write("Downloads/velora-yedek-huge.json", "{"),
                               kMaxBackupBytes + 1);
  std::filesystem::resize_file(dir.write("Downloads/velora-yedek-max.json", "{"), kMaxBackupBytes);

  struct Case {
    std::filesystem::path path;
    bool accepted;
  };
  const Case cases[] = {
      {downloads / "velora-yedek-1.json", true},
      {downloads / "velora-yedek-2.JSON", true},       // extension in any case
      {downloads / "VELORA-YEDEK-3.json", false},      // prefix exactly as written
      {downloads / "velora-yedek-empty.json", false},  // 0 bytes
      {downloads / "velora-yedek-huge.json", false},   // 80 MiB + 1
      {downloads / "velora-yedek-max.json", true},     // exactly 80 MiB
      {downloads / "velora-yedek-notjson.txt", false},
      {downloads / "velora-yedek-folder.json", false},  // not a file
      {desktop / "deep" / "er" / "velora-oto-2025-03-04.json", true},
      {backups / "velora-oto-2025-03-04.json", true},
      {dir.path() / "Documents" / "velora-yedek-4.json", false},
      {downloads / "velora-yedek-link.json", false},                // link pointing outside
      {dir.path() / "Documents" / "velora-yedek-into.json", true},  // resolves into Downloads
      {dir.path() / "Documents" / ".." / "Downloads" / "velora-yedek-1.json", true},
      {downloads / ".." / "Documents" / "velora-yedek-4.json", false},
      {downloads / "velora-yedek-missing.json", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(accepted_backup_path(c.path, places).has_value(), c.accepted) << c.path;
  }
  EXPECT_EQ(accepted_backup_path(dir.path() / "Documents" / "velora-yedek-into.json", places),
            std::filesystem::canonical(downloads / "velora-yedek-1.json"));
}

}  // namespace
}  // namespace velora
