// velora-server: the backend the application syncs with.
#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/run.h"

// The allocator is jemalloc, linked in: request threads allocate from their own caches and
// arenas instead of queueing on one heap lock. Memory a request freed is kept for the next one
// for about a second, long enough that a stream of 20 MB rows reuses its pages instead of
// faulting them in anew (jemalloc would hand blocks over 8 MB back at once: oversize_threshold
// 0 keeps them in the thread's arena like the others); then a background thread hands it back
// to the system, so that a burst of large bodies does not leave the process gigabytes larger.
extern "C" {
// NOLINTNEXTLINE: jemalloc reads its options from this global by name.
const char* malloc_conf =
    "background_thread:true,dirty_decay_ms:1000,muzzy_decay_ms:0,oversize_threshold:0";
}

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
