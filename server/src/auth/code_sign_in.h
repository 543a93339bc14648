// Sign-in with a one-time code sent by mail.
#pragma once

#include <string>
#include <string_view>

#include "auth/sessions.h"
#include "errors/api_error.h"
#include "mail/mailer.h"
#include "storage/user_store.h"

namespace velora {

// How many sign-in mails go out per hour: to one client address, and in all.
struct MailLimits {
  size_t per_client_hour = 30;
  size_t per_hour = 1000;
};

class CodeSignIn {
 public:
  CodeSignIn(UserStore& users, Mailer& mailer, Sessions& sessions, std::string secret,
             MailLimits limits);

  // Mails a new code. `create_user` false refuses addresses that have no account yet.
  // `client` is the address the request came from.
  Result<Done, ApiError> request(std::string_view email, bool create_user,
                                 const std::string& client, Micros now);
  Result<IssuedSession, ApiError> verify(std::string_view email, std::string_view code, Micros now);

 private:
  Result<Done, ApiError> take_mail_allowance(const std::string& client, Micros now);

  UserStore& users_;
  Mailer& mailer_;
  Sessions& sessions_;
  std::string secret_;
  MailLimits limits_;
};

}  // namespace velora
