// Mail sent through an SMTP server (libcurl).
#pragma once

#include <string>

#include "mail/mailer.h"

namespace velora {

struct SmtpSettings {
  std::string url;  // smtp://host:587 (STARTTLS) or smtps://host:465
  std::string user;
  std::string password;
  std::string from;  // address, optionally with a display name: "Velora <login@example.com>"
};

class SmtpMailer : public Mailer {
 public:
  explicit SmtpMailer(SmtpSettings settings);
  Result<Done, std::string> send(const MailMessage& message) override;

 private:
  SmtpSettings settings_;
};

}  // namespace velora
