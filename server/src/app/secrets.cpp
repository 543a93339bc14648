#include "app/secrets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "util/crypto.h"
#include "util/text.h"
#include "velora/base64.h"
#include "velora/hex.h"
#include "velora/sha256.h"

namespace velora {
namespace {

constexpr std::string_view kBase62 =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

std::optional<std::string> read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  return std::string(trim_ascii(buffer.str()));
}

// Written to a temporary name first, so a reader never sees half a secret.
Result<Done, std::string> write_private(const std::filesystem::path& path,
                                        const std::string& text) {
  std::filesystem::path tmp = path;
  tmp += ".tmp-" + to_hex(random_bytes(4));
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot write " + path.string());
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return fail("cannot write " + path.string());
  }
  return Done{};
}

// Secrets written by an earlier version or by hand may be readable by others.
void keep_private(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077)) ::chmod(path.c_str(), 0600);
}

}  // namespace

std::string new_publishable_key() {
  std::string body = random_string(22, kBase62);
  std::string digest = sha256("sb_publishable_" + body);
  std::string check;
  for (size_t i = 0; i < 8; ++i) check += kBase62[static_cast<unsigned char>(digest[i]) % 62];
  return "sb_publishable_" + body + "_" + check;
}

Result<Secrets, std::string> load_secrets(const Config& config) {
  const auto& dir = config.data_dir;
  std::error_code ec;
  if (!std::filesystem::exists(dir, ec)) {
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail("cannot create " + dir.string() + ": " + ec.message());
    ::chmod(dir.c_str(), 0700);
  }
  Secrets s;
  auto key_file = dir / "publishable_key";
  s.publishable_key = config.publishable_key;
  if (s.publishable_key.empty()) s.publishable_key = read_text(key_file).value_or("");
  if (s.publishable_key.empty()) s.publishable_key = new_publishable_key();
  for (unsigned char c : s.publishable_key)
    if (c <= 0x20 || c >= 0x7F)
      return fail(std::string("the publishable key has invalid characters"));
  if (read_text(key_file).value_or("") != s.publishable_key) {
    if (auto w = write_private(key_file, s.publishable_key); !w) return fail(w.error());
  }
  keep_private(key_file);

  if (!config.jwt_secret.empty()) {
    s.jwt_secret = config.jwt_secret;
  } else if (!config.jwt_secret_file.empty()) {
    auto text = read_text(config.jwt_secret_file);
    if (!text) return fail("cannot read VELORA_JWT_SECRET_FILE " + config.jwt_secret_file);
    s.jwt_secret = *text;
  } else {
    auto secret_file = dir / "jwt_secret";
    s.jwt_secret = read_text(secret_file).value_or("");
    if (s.jwt_secret.empty()) {
      s.jwt_secret = base64url_encode(random_bytes(48));
      if (auto w = write_private(secret_file, s.jwt_secret); !w) return fail(w.error());
    }
    keep_private(secret_file);
  }
  if (s.jwt_secret.size() < 32)
    return fail(std::string("the JWT signing secret must have at least 32 characters"));
  return s;
}

}  // namespace velora
