// Outgoing mail: the sign-in code message and the ways it leaves the server.
#pragma once

#include <string>
#include <string_view>

#include "util/time.h"
#include "velora/result.h"

namespace velora {

struct MailMessage {
  std::string to;
  std::string subject;
  std::string text;  // UTF-8, lines separated by "\n"
};

class Mailer {
 public:
  virtual ~Mailer() = default;
  // The error text is for the server's log; it never holds the message body.
  virtual Result<Done, std::string> send(const MailMessage& message) = 0;
};

MailMessage sign_in_code_mail(std::string_view to, std::string_view code);

// The message as one RFC 5322 text with CRLF line ends (UTF-8 body, encoded subject).
std::string compose_mail(const MailMessage& message, std::string_view from, Micros date,
                         std::string_view message_id);

}  // namespace velora
