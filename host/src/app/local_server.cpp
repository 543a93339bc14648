#include "app/local_server.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "app/file_io.h"
#include "velora/text.h"

namespace velora {
namespace {

constexpr std::string_view kListening = "velora-server listening on ";
constexpr auto kStopGrace = std::chrono::seconds(5);

// Runs in the child between fork and exec: the server goes when the host goes, however it ends.
void end_with_parent(gpointer) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// Copies the server's standard error to the host's and fulfils `announced` with the address of
// its listening line, or with "" when the stream ends first.
void relay(GInputStream* from, std::promise<std::string>& announced) {
  bool told = false;
  std::string line;
  char buffer[4096];
  for (;;) {
    const gssize got = g_input_stream_read(from, buffer, sizeof buffer, nullptr, nullptr);
    if (got <= 0) break;
    std::fwrite(buffer, 1, static_cast<size_t>(got), stderr);
    if (told) continue;
    for (gssize i = 0; i < got && !told; ++i) {
      if (buffer[i] != '\n') {
        line += buffer[i];
        continue;
      }
      if (auto address = announced_address(line); !address.empty()) {
        announced.set_value(std::move(address));
        told = true;
      }
      line.clear();
    }
  }
  if (!told) announced.set_value("");
}

}  // namespace

std::filesystem::path server_beside_host() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::path() : self.parent_path()) / "velora-server";
}

std::string announced_address(std::string_view line) {
  const auto at = line.find(kListening);
  if (at == std::string_view::npos) return {};
  const auto address = trim_ascii(line.substr(at + kListening.size()));
  return address.starts_with("http://") ? std::string(address) : std::string();
}

LocalServer::LocalServer(GSubprocess* process) : process_(process, g_object_unref) {}

Result<std::unique_ptr<LocalServer>> LocalServer::start(const std::filesystem::path& binary,
                                                        const std::filesystem::path& data,
                                                        std::chrono::milliseconds timeout) {
  std::error_code error;
  std::filesystem::create_directories(data, error);
  if (error) return fail(data.string() + ": " + error.message());
  // Sign-in codes and keys live here: the folder is the user's alone.
  std::filesystem::permissions(data, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, error);

  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_PIPE);
  g_subprocess_launcher_set_child_setup(launcher, end_with_parent, nullptr, nullptr);
  // The server takes its key from the environment when one is set there; its own generated
  // key (in the data folder) is the one the host reads.
  g_subprocess_launcher_unsetenv(launcher, "VELORA_PUBLISHABLE_KEY");
  const std::string data_arg = data.string();
  GError* spawn_error = nullptr;
  GSubprocess* process =
      g_subprocess_launcher_spawn(launcher, &spawn_error, binary.c_str(), "--listen", "127.0.0.1:0",
                                  "--data", data_arg.c_str(), nullptr);
  g_object_unref(launcher);
  if (process == nullptr) {
    std::string message = spawn_error->message;
    g_error_free(spawn_error);
    return fail(binary.string() + ": " + message);
  }

  std::unique_ptr<LocalServer> server(new LocalServer(process));
  auto announced = server->announced_.get_future();
  server->relay_ =
      std::thread(relay, g_subprocess_get_stderr_pipe(process), std::ref(server->announced_));
  if (announced.wait_for(timeout) != std::future_status::ready) {
    server->stop();
    return fail(std::string("velora-server dinlemeye başlamadı"));
  }
  server->url_ = announced.get();
  if (server->url_.empty()) {
    server->stop();
    return fail(std::string("velora-server başlar başlamaz kapandı"));
  }
  const auto key = read_file(data / "publishable_key");
  if (!key) {
    server->stop();
    return fail(key.error());
  }
  server->publishable_key_ = std::string(trim_ascii(key.value()));
  return server;
}

LocalServer::~LocalServer() {
  stop();
}

void LocalServer::stop() {
  if (g_subprocess_get_identifier(process_.get()) != nullptr) {
    g_subprocess_send_signal(process_.get(), SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    // The identifier goes once GLib has reaped the process.
    while (g_subprocess_get_identifier(process_.get()) != nullptr &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (g_subprocess_get_identifier(process_.get()) != nullptr) {
      g_subprocess_force_exit(process_.get());
      g_subprocess_wait(process_.get(), nullptr, nullptr);
    }
  }
  // The server's end closes its side of the pipe, so the relay has finished or soon will.
  if (relay_.joinable()) relay_.join();
}

}  // namespace velora
