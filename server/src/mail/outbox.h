// Mail kept on disk for a server without SMTP: one RFC 5322 file per message in DATA/outbox/,
// named so that the names sort oldest first.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "mail/mailer.h"

namespace velora {

class OutboxMailer : public Mailer {
 public:
  explicit OutboxMailer(std::filesystem::path dir);
  Result<Done, std::string> send(const MailMessage& message) override;
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::atomic<uint64_t> sequence_{0};
};

struct OutboxEntry {
  std::string file;
  std::string to;
  std::string subject;  // decoded
  std::string date;
  std::string body;
};

// Newest first.
std::vector<OutboxEntry> read_outbox(const std::filesystem::path& dir);

}  // namespace velora
