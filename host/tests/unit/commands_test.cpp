// The command table end to end on real files, with scripted dialogs and a recording desktop.
#include <gtest/gtest.h>

#include <map>

#include "commands/bridge.h"
#include "commands/command_table.h"
#include "platform/scripted_dialogs.h"
#include "temp_dir.h"

namespace velora {
namespace {

using testing::read_text;
using testing::TempDir;

class RecordingDesktop : public platform::Desktop {
 public:
  Status open_with_default_handler(const std::string& address) override {
    opened.push_back(address);
    return open_result;
  }
  Status print_to_pdf(const std::string& document, const std::filesystem::path& output) override {
    printed_document = document;
    printed_to = output;
    return Done{};
  }
  platform::SignInOutcome sign_in(const std::string& address,
                                  platform::NavigationJudge judge) override {
    sign_in_address = address;
    for (const auto& navigation : navigations) {
      if (auto answer = judge(navigation))
        return {platform::SignInOutcome::Kind::Answered, *answer};
    }
    return {sign_in_end, {}};
  }
  void set_memory_level(bool low) override { memory_low = low; }

  std::vector<std::string> opened;
  Status open_result = Done{};
  std::string printed_document;
  std::filesystem::path printed_to;
  std::string sign_in_address;
  std::vector<std::string> navigations;
  platform::SignInOutcome::Kind sign_in_end = platform::SignInOutcome::Kind::Closed;
  std::optional<bool> memory_low;
};

class MapFiles : public BuiltinFiles {
 public:
  std::optional<std::string_view> read(std::string_view path) const override {
    const auto it = files.find(std::string(path));
    return it == files.end() ? std::nullopt : std::optional<std::string_view>(it->second);
  }
  std::optional<std::string> find_by_name(std::string_view name) const override {
    for (const auto& [path, bytes] : files) {
      if (std::filesystem::path(path).filename() == name) return path;
    }
    return std::nullopt;
  }
  std::map<std::string, std::string> files;
};

// 2025-03-04T09:05:07Z
const auto kNow = std::chrono::system_clock::time_point{} + std::chrono::seconds(1741079107);

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    folders.data_root = dir.path() / "Velora";
    folders.downloads = dir.path() / "Downloads";
    folders.desktop = dir.path() / "Desktop";
    std::filesystem::create_directories(*folders.downloads);
    std::filesystem::create_directories(*folders.desktop);
  }

  // Runs one command from the main window with the given dialog answers.
  Json run(const std::string& name, const Json& args, Json answers = Json::array(),
           std::string_view caller = "main") {
    dialogs = std::make_unique<platform::ScriptedDialogs>(std::move(answers));
    CommandContext context{folders, config, *dialogs, desktop, files, [] { return kNow; }};
    const CommandTable table(context);
    const auto reply = table.run(caller, name, args);
    EXPECT_FALSE(reply.rejected()) << reply.rejection;
    return reply.value;
  }

  std::string rejection(const std::string& name, const Json& args) {
    dialogs = std::make_unique<platform::ScriptedDialogs>(Json::array());
    CommandContext context{folders, config, *dialogs, desktop, files};
    return CommandTable(context).run("main", name, args).rejection;
  }

  TempDir dir;
  KnownFolders folders;
  HostConfig config;
  RecordingDesktop desktop;
  MapFiles files;
  std::unique_ptr<platform::ScriptedDialogs> dialogs;
};

const Json kPayload = {{"velora_version", "1.0.0"},
                       {"exported_at", "2025-03-04T09:05:07.123Z"},
                       {"sections", Json::array({Json{{"id", "s1"}, {"name", "Genel"}}})},
                       {"settings", Json::object()}};

TEST_F(Commands, EveryCommandRefusesCallersOtherThanTheMainWindow) {
  const std::string refused =
      R"({"ok":false,"error":"Bu işlem yalnızca ana pencereden kullanılabilir."})";
  const std::map<std::string, std::string> answers = {
      {"pick_image", refused},
      {"export_backup", refused},
      {"import_backup", refused},
      {"find_backups",
       R"({"ok":false,"backups":[],"error":"Bu işlem yalnızca ana pencereden kullanılabilir."})"},
      {"auto_backup", refused},
      {"open_backups_folder", refused},
      {"confirm", "false"},
      {"load_legacy", "null"},
      {"google_sign_in", refused},
      {"save_text_file", refused},
      {"export_pdf", refused},
      {"save_guide_pdf", refused},
      {"open_external", refused},
      {"set_memory_level", "null"},
  };
  for (const auto& caller : {"print-1741079107000", "auth-1741079107000", ""}) {
    for (const auto& [name, answer] : answers) {
      EXPECT_EQ(run(name, Json::object(), Json::array(), caller).dump(), answer) << name;
    }
  }
  EXPECT_TRUE(dialogs->requests().empty());
  EXPECT_TRUE(desktop.opened.empty());
  EXPECT_FALSE(std::filesystem::exists(folders.data_root));
}

TEST_F(Commands, ArgumentsThatDoNotDecodeRejectThePromise) {
  EXPECT_NE(rejection("open_external", Json::object()), "");
  EXPECT_NE(rejection("open_external", Json{{"url", 5}}), "");
  EXPECT_NE(rejection("set_memory_level", Json{{"low", "yes"}}), "");
  EXPECT_NE(rejection("export_backup", Json::object()), "");
  EXPECT_NE(rejection("confirm", Json{{"opts", Json{{"title", 1}}}}), "");
  EXPECT_NE(rejection("no_such_command", Json::object()), "");
  dialogs = std::make_unique<platform::ScriptedDialogs>(Json::array());
  CommandContext context{folders, config, *dialogs, desktop, files};
  const CommandTable table(context);
  EXPECT_NE(answer_bridge_message(table, "main", "not json").rejection, "");
  EXPECT_NE(
      answer_bridge_message(table, "main", R"({"command":"find_backups","args":[]})").rejection,
      "");
  EXPECT_EQ(
      answer_bridge_message(table, "main", R"({"command":"load_legacy","args":{"key":"x"}})").json,
      "null");
}

TEST_F(Commands, ExportBackupWritesIndentedJsonWhereTheUserChose) {
  const auto target = dir.path() / "chosen.json";
  const Json result =
      run("export_backup", {{"payload", kPayload}}, Json::array({{{"path", target}}}));
  EXPECT_EQ(result.dump(), Json({{"ok", true}, {"filePath", target.string()}}).dump());
  EXPECT_EQ(read_text(target), kPayload.dump(2));
  const Json request = dialogs->requests().at(0);
  EXPECT_EQ(request["title"], "Yedek Oluştur");
  EXPECT_EQ(request["proposedName"], "velora-yedek-2025-03-04T09-05-07.json");
  EXPECT_EQ(request["filters"].dump(), R"([{"name":"Velora Yedek","extensions":["json"]}])");

  EXPECT_EQ(run("export_backup", {{"payload", kPayload}}).dump(),
            R"({"ok":false,"canceled":true})");
  const Json failed =
      run("export_backup", {{"payload", kPayload}},
          Json::array({{{"path", (dir.path() / "no" / "such" / "x.json").string()}}}));
  EXPECT_EQ(failed["ok"], false);
  EXPECT_FALSE(failed["error"].get<std::string>().empty());
}

TEST_F(Commands, ImportBackupFromTheDialogOrAnAcceptedPath) {
  const auto chosen = dir.write("Documents/velora-yedek-x.json", "\xEF\xBB\xBF" + kPayload.dump());
  Json result = run("import_backup", {{"path", nullptr}}, Json::array({{{"path", chosen}}}));
  EXPECT_EQ(result.dump(),
            Json({{"ok", true}, {"data", kPayload}, {"fileName", "velora-yedek-x.json"}}).dump());
  EXPECT_EQ(dialogs->requests().at(0)["title"], "Yedekten Geri Yükle");

  // The same file named by the page is outside the backup places.
  EXPECT_EQ(run("import_backup", {{"path", chosen}})["error"], "Bu dosya bir Velora yedeği değil.");
  EXPECT_EQ(run("import_backup", Json::object(), Json::array({{{"cancel", true}}})).dump(),
            R"({"ok":false,"canceled":true})");

  const auto empty = dir.write("Documents/empty.json", "");
  EXPECT_EQ(run("import_backup", {{"path", nullptr}}, Json::array({{{"path", empty}}}))["error"],
            "Yedek dosyası okunamadı.");
  const auto broken = dir.write("Downloads/velora-yedek-broken.json", "{nope");
  EXPECT_TRUE(run("import_backup", {{"path", broken}})["error"].get<std::string>().starts_with(
      "Geçersiz yedek dosyası: "));
  const auto other = dir.write("Downloads/velora-yedek-other.JSON", R"({"notes":1})");
  EXPECT_EQ(run("import_backup", {{"path", other}})["data"].dump(), R"({"notes":1})");
}

TEST_F(Commands, FindBackupsListsNewestFirst) {
  dir.write("Downloads/velora-yedek-1.json", kPayload.dump());
  dir.write("Velora/backups/velora-oto-2025-03-04.json", kPayload.dump());
  dir.write("Desktop/velora-yedek-bad.json", "[]");
  const Json result = run("find_backups", Json::object());
  EXPECT_EQ(result["ok"], true);
  ASSERT_EQ(result["backups"].size(), 2u);
  EXPECT_EQ(result["backups"][0].size(), 5u);
  folders.downloads.reset();
  folders.desktop.reset();
  EXPECT_EQ(run("find_backups", Json::object())["backups"].size(), 1u);
}

TEST_F(Commands, AutoBackupWritesTheDaysCopyAndRotatesItsOwnSet) {
  const auto backups = folders.backups_folder();
  for (int day = 1; day <= 8; ++day) {
    dir.write("Velora/backups/velora-oto-u1-2025-02-0" + std::to_string(day) + ".json", "{}");
  }
  dir.write("Velora/backups/velora-oto-u2-2025-02-01.json", "{}");
  dir.write("Velora/backups/velora-oto-2025-02-01.json", "{}");

  Json payload = kPayload;
  payload["account_uid"] = "u1";
  const Json result = run("auto_backup", {{"payload", payload}});
  const auto written = backups / "velora-oto-u1-2025-03-04.json";
  EXPECT_EQ(result.dump(),
            Json({{"ok", true}, {"filePath", written.string()}, {"count", 7}}).dump());
  EXPECT_EQ(read_text(written), payload.dump());
  for (int day = 1; day <= 2; ++day) {
    EXPECT_FALSE(std::filesystem::exists(
        backups / ("velora-oto-u1-2025-02-0" + std::to_string(day) + ".json")));
  }
  EXPECT_TRUE(std::filesystem::exists(backups / "velora-oto-u1-2025-02-03.json"));
  EXPECT_TRUE(std::filesystem::exists(backups / "velora-oto-u2-2025-02-01.json"));
  EXPECT_TRUE(std::filesystem::exists(backups / "velora-oto-2025-02-01.json"));

  payload["account_uid"] = "has_underscore";
  EXPECT_EQ(run("auto_backup", {{"payload", payload}})["filePath"],
            (backups / "velora-oto-2025-03-04.json").string());
}

TEST_F(Commands, AutoBackupOfAnUnwritablePayloadIsAnErrorAndDeletesNothing) {
  for (int day = 1; day <= 7; ++day) {
    dir.write("Velora/backups/velora-oto-2025-02-0" + std::to_string(day) + ".json", "{}");
  }
  dir.write("Velora/backups/velora-oto-2025-03-04.json", kPayload.dump());
  const Json result = run("auto_backup", {{"payload", Json{{"sections", std::string("\xff")}}}});
  EXPECT_EQ(result["ok"], false);
  EXPECT_TRUE(result["error"].get<std::string>().starts_with("Yedek JSON olarak yazılamadı"));
  EXPECT_EQ(read_text(folders.backups_folder() / "velora-oto-2025-03-04.json"), kPayload.dump());
  EXPECT_TRUE(std::filesystem::exists(folders.backups_folder() / "velora-oto-2025-02-01.json"));
}

TEST_F(Commands, DataFoldersThatCannotBeMadeAreReported) {
  dir.write("Velora", "a file where the data root should be");
  const Json result = run("auto_backup", {{"payload", kPayload}});
  EXPECT_EQ(result["ok"], false);
  EXPECT_TRUE(result["error"].get<std::string>().starts_with(folders.data_root.string() + ": "))
      << result.dump();
  EXPECT_EQ(run("open_backups_folder", Json::object())["ok"], false);
  EXPECT_EQ(run("load_legacy", {{"key", "sections"}}), nullptr);
}

TEST_F(Commands, OpenBackupsFolderAsksTheDesktop) {
  EXPECT_EQ(run("open_backups_folder", Json::object()).dump(), R"({"ok":true})");
  ASSERT_EQ(desktop.opened.size(), 1u);
  EXPECT_EQ(desktop.opened[0], "file://" + folders.backups_folder().string());
  desktop.open_result = fail("no handler");
  EXPECT_EQ(run("open_backups_folder", Json::object()).dump(),
            R"({"ok":false,"error":"no handler"})");
}

TEST_F(Commands, PickImageMakesADataUrlFromTheExtension) {
  const auto photo = dir.write("photo.JPG", "abc");
  EXPECT_EQ(run("pick_image", Json::object(), Json::array({{{"path", photo}}})).dump(),
            R"({"ok":true,"dataUrl":"data:image/jpeg;base64,YWJj"})");
  const Json request = dialogs->requests().at(0);
  EXPECT_EQ(request["title"], "Resim Seç");
  EXPECT_EQ(request["filters"][1].dump(), R"({"name":"Tüm Dosyalar","extensions":["*"]})");

  const auto notes = dir.write("notes.txt", "x");
  EXPECT_TRUE(run("pick_image", Json::object(), Json::array({{{"path", notes}}}))["dataUrl"]
                  .get<std::string>()
                  .starts_with("data:image/txt;base64,"));
  const auto bare = dir.write("noextension", "x");
  EXPECT_EQ(run("pick_image", Json::object(), Json::array({{{"path", bare}}}))["error"],
            "Desteklenmeyen dosya türü");

  const auto limit = dir.write("limit.png", "");
  std::filesystem::resize_file(limit, 31457280);
  EXPECT_EQ(run("pick_image", Json::object(), Json::array({{{"path", limit}}}))["ok"], true);
  std::filesystem::resize_file(limit, 31457281);
  EXPECT_EQ(run("pick_image", Json::object(), Json::array({{{"path", limit}}}))["error"],
            "Dosya çok büyük (maks 30 MB)");
  EXPECT_EQ(run("pick_image", Json::object(),
                Json::array({{{"path", (dir.path() / "gone.png").string()}}}))["ok"],
            false);
}

TEST_F(Commands, SaveTextFileAlwaysWritesAByteOrderMark) {
  const auto target = dir.path() / "out.txt";
  const Json result =
      run("save_text_file", {{"title", "a/b:c"}, {"text", "merhaba"}, {"ext", "pdf"}},
          Json::array({{{"path", target}}}));
  EXPECT_EQ(result["filePath"], target.string());
  EXPECT_EQ(read_text(target), "\xEF\xBB\xBFmerhaba");
  EXPECT_EQ(dialogs->requests().at(0)["proposedName"], "a-b-c.txt");
  EXPECT_EQ(dialogs->requests().at(0)["title"], "TXT Olarak Dışa Aktar");

  run("save_text_file", {{"title", "   "}, {"text", ""}, {"ext", "md"}});
  EXPECT_EQ(dialogs->requests().at(0)["proposedName"], "belge.md");
  EXPECT_EQ(dialogs->requests().at(0)["title"], "Markdown Olarak Dışa Aktar");
}

TEST_F(Commands, SaveGuidePdfPicksTheDocumentByLanguage) {
  files.files["guide/velora-kullanim-kilavuzu.pdf"] = "%PDF-tr";
  files.files["guide/velora-user-guide.pdf"] = "%PDF-en";
  const auto target = dir.path() / "guide.pdf";
  run("save_guide_pdf", {{"lang", "en"}}, Json::array({{{"path", target}}}));
  EXPECT_EQ(read_text(target), "%PDF-en");
  EXPECT_EQ(dialogs->requests().at(0)["proposedName"], "Velora-User-Guide.pdf");
  for (const Json& lang : {Json("EN"), Json(nullptr), Json("tr")}) {
    run("save_guide_pdf", {{"lang", lang}}, Json::array({{{"path", target}}}));
    EXPECT_EQ(read_text(target), "%PDF-tr");
    EXPECT_EQ(dialogs->requests().at(0)["title"], "Kullanım Kılavuzunu Kaydet");
  }
  files.files.clear();
  EXPECT_EQ(run("save_guide_pdf", Json::object())["ok"], false);
  EXPECT_TRUE(dialogs->requests().empty());
}

TEST_F(Commands, ConfirmComposesTheMessageBox) {
  EXPECT_EQ(run("confirm", {{"opts", {{"message", "A"}, {"detail", "B"}}}},
                Json::array({{{"confirm", true}}})),
            true);
  EXPECT_EQ(
      dialogs->requests().at(0).dump(),
      R"({"kind":"confirm","title":"Onay","text":"A\n\nB","confirmLabel":"Onayla","cancelLabel":"İptal"})");
  EXPECT_EQ(
      run("confirm",
          {{"opts", {{"title", "Sil"}, {"message", "A"}, {"detail", ""}, {"confirmLabel", "Sil"}}}},
          Json::array({{{"confirm", false}}})),
      false);
  EXPECT_EQ(dialogs->requests().at(0)["text"], "A");
  EXPECT_EQ(dialogs->requests().at(0)["confirmLabel"], "Sil");
}

TEST_F(Commands, OpenExternalOnlyOpensWebLinks) {
  EXPECT_EQ(run("open_external", {{"url", "https://exa mple.com/"}}).dump(),
            R"({"ok":false,"error":"Geçersiz bağlantı"})");
  EXPECT_EQ(run("open_external", {{"url", "mailto:a@example.com"}})["error"],
            "Yalnızca http/https bağlantıları açılabilir");
  EXPECT_TRUE(desktop.opened.empty());
  EXPECT_EQ(run("open_external", {{"url", "https://example.com/a b?y=1"}}).dump(),
            R"({"ok":true})");
  EXPECT_EQ(desktop.opened, std::vector<std::string>{"https://example.com/a%20b?y=1"});
}

TEST_F(Commands, SetMemoryLevelAnswersNull) {
  EXPECT_EQ(run("set_memory_level", {{"low", true}}), nullptr);
  EXPECT_EQ(desktop.memory_low, true);
}

TEST_F(Commands, LoadLegacyReadsOnlyPlainJsonFiles) {
  dir.write("Velora/data/sections.json", R"({"sections":[1]})");
  dir.write("Velora/data/bom.json", "\xEF\xBB\xBF{}");
  dir.write("Velora/data/empty.json", "");
  dir.write("Velora/data/bad.json", "{");
  dir.write("Velora/secret.json", R"({"secret":1})");
  EXPECT_EQ(run("load_legacy", {{"key", "sections"}}).dump(), R"({"sections":[1]})");
  EXPECT_EQ(run("load_legacy", {{"key", "sections"}}).dump(), R"({"sections":[1]})");
  for (const char* key : {"bom", "empty", "bad", "missing", "../secret", "a.b", ""}) {
    EXPECT_EQ(run("load_legacy", {{"key", key}}), nullptr) << key;
  }
}

TEST_F(Commands, GoogleSignInAnswersFromTheRedirectOnly) {
  config.oauth_redirect = "https://app.example/app/";
  EXPECT_EQ(run("google_sign_in", {{"url", "HTTPS://backend.example/authorize"}})["error"],
            "Geçersiz giriş adresi");
  EXPECT_EQ(desktop.sign_in_address, "");

  desktop.navigations = {"https://accounts.example/?access_token=not-the-callback",
                         "https://app.example/app/#access_token=a&refresh_token=r"};
  EXPECT_EQ(run("google_sign_in", {{"url", "https://backend.example/authorize"}}).dump(),
            R"({"ok":true,"hash":"access_token=a&refresh_token=r"})");
  EXPECT_EQ(desktop.sign_in_address, "https://backend.example/authorize");

  desktop.navigations.clear();
  EXPECT_EQ(run("google_sign_in", {{"url", "https://backend.example/authorize"}}).dump(),
            R"({"ok":false,"canceled":true})");
  desktop.sign_in_end = platform::SignInOutcome::Kind::TimedOut;
  EXPECT_EQ(run("google_sign_in", {{"url", "https://backend.example/authorize"}})["error"],
            "Giriş zaman aşımına uğradı");
}

TEST_F(Commands, ExportPdfPrintsTheFramedNoteWithoutScripts) {
  const auto target = dir.path() / "note.pdf";
  const Json result =
      run("export_pdf",
          {{"title", "Rapor: 2025/1"}, {"html", "<p>A</p><scr<script></script>ipt>x</script>"}},
          Json::array({{{"path", target}}}));
  EXPECT_EQ(result.dump(), Json({{"ok", true}, {"filePath", target.string()}}).dump());
  EXPECT_EQ(dialogs->requests().at(0)["proposedName"], "Rapor- 2025-1.pdf");
  EXPECT_EQ(desktop.printed_to, target);
  EXPECT_TRUE(desktop.printed_document.ends_with("<body><p>A</p></body></html>"));

  desktop.printed_to.clear();
  EXPECT_EQ(run("export_pdf", {{"title", ""}, {"html", ""}}).dump(),
            R"({"ok":false,"canceled":true})");
  EXPECT_EQ(dialogs->requests().at(0)["proposedName"], "belge.pdf");
  EXPECT_TRUE(desktop.printed_to.empty());
}

}  // namespace
}  // namespace velora
