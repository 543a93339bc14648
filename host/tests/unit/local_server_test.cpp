#include "app/local_server.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "temp_dir.h"

namespace velora {
namespace {

using namespace std::chrono_literals;

// A stand-in for velora-server: `body` runs as a shell script with the server's arguments
// ($2 the address asked for, $4 the data folder).
std::filesystem::path stand_in(const testing::TempDir& dir, const std::string& body) {
  const auto script = dir.write("velora-server", "#!/bin/sh\n" + body + "\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

bool running(pid_t pid) {
  return kill(pid, 0) == 0;
}

TEST(LocalServer, AnnouncedAddressIsReadFromTheListeningLine) {
  struct Case {
    const char* line;
    const char* address;
  } cases[] = {
      {"velora-server listening on http://127.0.0.1:40123", "http://127.0.0.1:40123"},
      {"velora-server listening on http://127.0.0.1:8787 \r", "http://127.0.0.1:8787"},
      {"[auth] mail goes to the outbox", ""},
      {"velora-server listening on ftp://127.0.0.1:1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(announced_address(c.line), c.address) << c.line;
}

TEST(LocalServer, StartsOnALoopbackPortWithPrivateDataAndStops) {
  testing::TempDir dir;
  const auto pid_file = dir.path() / "pid";
  const auto binary =
      stand_in(dir, "printf '%s' \"$2\" > '" + (dir.path() / "listen").string() +
                        "'\n"
                        "echo 'sb_publishable_local' > \"$4/publishable_key\"\n"
                        "echo $$ > '" +
                        pid_file.string() +
                        "'\n"
                        "echo 'velora-server listening on http://127.0.0.1:40123' >&2\n"
                        "exec sleep 60");
  const auto data = dir.path() / "Velora" / "server";
  auto server = LocalServer::start(binary, data, 5s);
  ASSERT_TRUE(server) << server.error();
  EXPECT_EQ(server.value()->url(), "http://127.0.0.1:40123");
  EXPECT_EQ(server.value()->publishable_key(), "sb_publishable_local");
  EXPECT_EQ(testing::read_text(dir.path() / "listen"), "127.0.0.1:0");
  struct stat info {};
  ASSERT_EQ(stat(data.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  const pid_t pid = std::stoi(testing::read_text(pid_file));
  EXPECT_TRUE(running(pid));
  server.value()->stop();
  EXPECT_FALSE(running(pid));
  server.value()->stop();  // a second stop is harmless
}

TEST(LocalServer, FailsWhenTheServerCannotStart) {
  testing::TempDir dir;
  struct Case {
    std::string body;
    std::chrono::milliseconds timeout;
    std::string error;
  } cases[] = {
      {"echo 'address in use' >&2; exit 1", 5000ms, "velora-server başlar başlamaz kapandı"},
      {"exec sleep 60", 300ms, "velora-server dinlemeye başlamadı"},
      {"echo 'velora-server listening on http://127.0.0.1:1' >&2; exec sleep 60", 5000ms,
       "publishable_key"},
  };
  for (const auto& c : cases) {
    const auto started = LocalServer::start(stand_in(dir, c.body), dir.path() / "data", c.timeout);
    ASSERT_FALSE(started) << c.body;
    EXPECT_NE(started.error().find(c.error), std::string::npos) << started.error();
  }
  const auto missing = LocalServer::start(dir.path() / "nothing-here", dir.path() / "data", 1s);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("nothing-here"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace velora
