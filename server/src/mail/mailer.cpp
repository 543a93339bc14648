#include "mail/mailer.h"

#include "velora/base64.h"

namespace velora {

MailMessage sign_in_code_mail(std::string_view to, std::string_view code) {
  MailMessage m;
  m.to = std::string(to);
  m.subject = "Velora giriş kodun";
  m.text = "Merhaba,\n\nVelora'ya giriş kodun:\n\n    " + std::string(code) +
           "\n\nKod 1 saat geçerlidir ve yalnızca bir kez kullanılabilir.\n"
           "Bu isteği sen yapmadıysan bu e-postayı görmezden gelebilirsin.\n\nVelora\n";
  return m;
}

std::string compose_mail(const MailMessage& message, std::string_view from, Micros date,
                         std::string_view message_id) {
  std::string out;
  out += "From: " + std::string(from) + "\r\n";
  out += "To: " + message.to + "\r\n";
  out += "Subject: =?UTF-8?B?" + base64_encode(message.subject) + "?=\r\n";
  out += "Date: " + format_mail_date(date) + "\r\n";
  out += "Message-ID: <" + std::string(message_id) + ">\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: text/plain; charset=utf-8\r\n";
  out += "Content-Transfer-Encoding: 8bit\r\n";
  out += "\r\n";
  for (char c : message.text) {
    if (c == '\n') {
      out += "\r\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

}  // namespace velora
