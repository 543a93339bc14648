#include "mail/outbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "util/crypto.h"
#include "util/text.h"
#include "velora/base64.h"

namespace velora {
namespace {

constexpr const char* kFrom = "Velora <no-reply@velora.local>";

bool write_private_file(const std::filesystem::path& path, const std::string& content) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t written = 0;
  while (written < content.size()) {
    ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return ::close(fd) == 0;
}

std::string decode_subject(std::string_view raw) {
  constexpr std::string_view prefix = "=?UTF-8?B?";
  if (!raw.starts_with(prefix) || !raw.ends_with("?=") || raw.size() < prefix.size() + 2)
    return std::string(raw);
  std::string b64(raw.substr(prefix.size(), raw.size() - prefix.size() - 2));
  for (char& c : b64) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return base64url_decode(b64).value_or(std::string(raw));
}

}  // namespace

OutboxMailer::OutboxMailer(std::filesystem::path dir) : dir_(std::move(dir)) {}

Result<Done, std::string> OutboxMailer::send(const MailMessage& message) {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) return fail("cannot create " + dir_.string() + ": " + ec.message());
  Micros now = now_micros();
  char seq[16];
  std::snprintf(seq, sizeof seq, "%06llu",
                static_cast<unsigned long long>(sequence_.fetch_add(1) % 1000000));
  std::string name = format_compact(now) + "-" + seq + ".eml";
  std::string text = compose_mail(message, kFrom, now, uuid_v4() + "@velora.local");
  if (!write_private_file(dir_ / name, text)) return fail("cannot write " + (dir_ / name).string());
  std::fprintf(stderr, "velora-server: sign-in mail for %s written to %s\n", message.to.c_str(),
               (dir_ / name).c_str());
  return Done{};
}

std::vector<OutboxEntry> read_outbox(const std::filesystem::path& dir) {
  std::vector<OutboxEntry> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".eml") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    OutboxEntry e;
    e.file = entry.path().filename().string();
    size_t split_at = text.find("\r\n\r\n");
    std::string_view headers = std::string_view(text).substr(0, split_at);
    for (auto line : velora::split(headers, '\n')) {
      line = trim_ascii(line);
      auto colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      std::string name = ascii_lower(line.substr(0, colon));
      std::string value(trim_ascii(line.substr(colon + 1)));
      if (name == "to") e.to = value;
      if (name == "subject") e.subject = decode_subject(value);
      if (name == "date") e.date = value;
    }
    if (split_at != std::string::npos) {
      for (char c : std::string_view(text).substr(split_at + 4))
        if (c != '\r') e.body += c;
    }
    out.push_back(std::move(e));
  }
  std::sort(out.begin(), out.end(),
            [](const OutboxEntry& a, const OutboxEntry& b) { return a.file > b.file; });
  return out;
}

}  // namespace velora
