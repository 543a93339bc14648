// velora: the desktop host. Start-up only: folders, configuration, window state, the shell.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>

#include "app/config.h"
#include "app/data_folders.h"
#include "app/file_io.h"
#include "app/identity.h"
#include "app/local_server.h"
#include "app/single_instance.h"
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

// A later start of the program hands over to this one: its main window comes to the front.
void present_main_window() {
  const std::string title(velora::identity::kProductName);
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (g_strcmp0(gtk_window_get_title(window), title.c_str()) == 0) gtk_window_present(window);
  }
  g_list_free(windows);
}

[[noreturn]] void fail_to_start(const std::string& reason) {
  std::cerr << "Velora başlatılamadı: " << reason << std::endl;
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velora;
  const auto test = test_folder(argc, argv);
  // Test runs stay apart from a Velora the person at the machine may have open.
  std::optional<SingleInstance> instance;
  if (!test) {
    instance.emplace(std::string(identity::kIdentifier));
    if (instance->handed_over()) return 0;
  }
  const KnownFolders folders = known_folders_from_environment();
  if (const auto prepared = ensure_data_folders(folders.data_root); !prepared) {
    std::cerr << "[velora] veri klasörü hazırlanamadı: " << prepared.error() << std::endl;
  }

  static const platform::GResourceFiles files;
  const auto config_file = read_file(folders.config_file());
  HostConfig config = resolve_host_config(
      environment, config_file ? std::optional(config_file.value()) : std::nullopt,
      files.read("config.js").value_or(""), VELORA_MODEL_SOURCES);
  std::unique_ptr<LocalServer> local_server;
  if (needs_local_backend(config)) {
    auto started = LocalServer::start(server_beside_host(), folders.local_server_data(),
                                      std::chrono::seconds(20));
    if (started) {
      local_server = std::move(started.value());
      config = with_local_backend(config, local_server->url(), local_server->publishable_key());
    } else {
      std::cerr << "[velora] yerel sunucu başlatılamadı: " << started.error() << std::endl;
    }
  }

  auto shell = platform::gtk::create_gtk_shell(&argc, &argv, {folders, config, files, test});
  if (!shell) fail_to_start(shell.error());
  if (instance) instance->on_later_start(present_main_window);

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
  if (local_server) local_server->stop();
  // Command threads may still be waiting on a dialog of the closed window: leave without
  // tearing anything down under them.
  std::fflush(nullptr);
  std::_Exit(code);
}
