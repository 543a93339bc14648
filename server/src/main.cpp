// velora-server: the backend the application syncs with.
#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto invocation =
      velora::parse_invocation(args, [](const char* name) { return std::getenv(name); });
  if (!invocation) {
    std::fprintf(stderr, "velora-server: %s\n", invocation.error().c_str());
    return 2;
  }
  if (invocation->help) {
    std::fputs(velora::help_text().c_str(), stdout);
    return 0;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  int code = velora::run_server(invocation->config);
  curl_global_cleanup();
  return code;
}
