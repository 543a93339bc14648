// velora: the desktop host. Start-up only: folders, configuration, window state, the shell.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>

#include "app/config.h"
#include "app/data_folders.h"
#include "app/file_io.h"
#include "app/window_state.h"
#include "commands/bridge.h"
#include "commands/command_table.h"
#include "platform/gresource_files.h"
#include "platform/gtk/gtk_shell.h"
#include "platform/scripted_dialogs.h"

namespace {

// `velora --test DIR` runs the test mode: DIR/page.html in the main window (or, when DIR/driver.js
// exists, the real start page driven by that script), dialogs answered from DIR/dialogs.json,
// the page's answers written to DIR/answers.json.
std::optional<std::filesystem::path> test_folder(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--test") == 0) return std::filesystem::path(argv[2]);
  return std::nullopt;
}

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

[[noreturn]] void fail_to_start(const std::string& reason) {
  std::cerr << "Velora başlatılamadı: " << reason << std::endl;
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velora;
  const auto test = test_folder(argc, argv);
  const KnownFolders folders = known_folders_from_environment();
  if (const auto prepared = ensure_data_folders(folders.data_root); !prepared) {
    std::cerr << "[velora] veri klasörü hazırlanamadı: " << prepared.error() << std::endl;
  }

  static const platform::GResourceFiles files;
  const auto config_file = read_file(folders.config_file());
  const HostConfig config = resolve_host_config(
      environment, config_file ? std::optional(config_file.value()) : std::nullopt,
      files.read("config.js").value_or(""), VELORA_MODEL_SOURCES);

  auto shell = platform::gtk::create_gtk_shell(&argc, &argv, {folders, config, files, test});
  if (!shell) fail_to_start(shell.error());

  std::unique_ptr<platform::ScriptedDialogs> scripted;
  if (test) {
    const auto script = read_file(*test / "dialogs.json");
    scripted = std::make_unique<platform::ScriptedDialogs>(
        script ? Json::parse(script.value(), nullptr, false) : Json::array(),
        *test / "dialog-requests.json");
  }
  CommandContext context{folders, config, scripted ? *scripted : shell.value()->dialogs(),
                         shell.value()->desktop(), files};
  const CommandTable table(context);

  const bool test_page = test && !std::filesystem::exists(*test / "driver.js");
  const int code = shell.value()->run(
      {load_window_state(folders.window_state_file()), folders.window_state_file(),
       test_page ? "__test__/page.html" : "index.html"},
      [&table](std::string_view caller, const std::string& message) {
        return answer_bridge_message(table, caller, message);
      });
  // Command threads may still be waiting on a dialog of the closed window: leave without
  // tearing anything down under them.
  std::fflush(nullptr);
  std::_Exit(code);
}
