// velora-server: the backend the application syncs with.
#include <curl/curl.h>
#include <malloc.h>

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
  // Request bodies and rows of many megabytes are common (a whole notes list). Kept on the heap
  // and reused, they cost no fresh pages; from mmap, or handed back to the system after each
  // request, every request would fault them in again (about 200 ms for a 20 MB row). The request
  // threads share the one main heap (each thread's own heap is too small for such blocks), and
  // the heap keeps up to 256 MB of freed memory for the next request.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_ARENA_MAX, 1);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  int code = velora::run_server(invocation->config);
  curl_global_cleanup();
  return code;
}
