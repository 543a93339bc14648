// velora-server: the backend the application syncs with. Serves the built application tree.
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {
httplib::Server* g_server = nullptr;

void stop(int) {
  if (g_server) g_server->stop();
}
}  // namespace

int main(int argc, char** argv) {
  std::string listen = "127.0.0.1:8787";
  std::string ui;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--listen" && i + 1 < argc) listen = argv[++i];
    else if (arg == "--ui" && i + 1 < argc) ui = argv[++i];
  }
  auto colon = listen.rfind(':');
  std::string host = listen.substr(0, colon);
  int port = std::stoi(listen.substr(colon + 1));

  httplib::Server server;
  if (!ui.empty()) server.set_mount_point("/", ui);
  g_server = &server;
  std::signal(SIGINT, stop);
  std::signal(SIGTERM, stop);
  if (port == 0) port = server.bind_to_any_port(host);
  else if (!server.bind_to_port(host, port)) port = -1;
  if (port < 0) {
    std::fprintf(stderr, "velora-server: cannot listen on %s\n", listen.c_str());
    return 1;
  }
  std::fprintf(stderr, "velora-server listening on http://%s:%d\n", host.c_str(), port);
  server.listen_after_bind();
  return 0;
}
