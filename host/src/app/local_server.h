// The backend the host starts for itself when none is configured: velora-server on a free
// loopback port with its data in the data root, ended together with the host.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "velora/result.h"

namespace velora {

// velora-server installed beside the running program (the same folder as its executable).
std::filesystem::path server_beside_host();

// The address a server announced in its line "velora-server listening on http://HOST:PORT";
// empty when `line` is not that line.
std::string announced_address(std::string_view line);

class LocalServer {
 public:
  // Starts `binary --listen 127.0.0.1:0 --data data` and waits until it listens (at most
  // `timeout`). The server's standard error goes on to the host's; the system ends the server
  // when the host dies without stopping it.
  static Result<std::unique_ptr<LocalServer>> start(const std::filesystem::path& binary,
                                                    const std::filesystem::path& data,
                                                    std::chrono::milliseconds timeout);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  const std::string& url() const { return url_; }
  const std::string& publishable_key() const { return publishable_key_; }

  // Asks the server to end (SIGTERM) and waits for it; after 5 s it is killed. Calling it again
  // does nothing.
  void stop();

 private:
  explicit LocalServer(GSubprocess* process);

  std::unique_ptr<GSubprocess, decltype(&g_object_unref)> process_;
  std::thread relay_;  // the server's standard error, copied to the host's
  std::promise<std::string> announced_;
  std::string url_;
  std::string publishable_key_;
};

}  // namespace velora
