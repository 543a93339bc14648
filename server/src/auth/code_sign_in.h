// Sign-in with a one-time code sent by mail.
#pragma once

#include <string>
#include <string_view>

#include "auth/sessions.h"
#include "errors/api_error.h"
#include "mail/mailer.h"
#include "storage/user_store.h"

namespace velora {

class CodeSignIn {
 public:
  CodeSignIn(UserStore& users, Mailer& mailer, Sessions& sessions, std::string secret);

  // Mails a new code. `create_user` false refuses addresses that have no account yet.
  Result<Done, ApiError> request(std::string_view email, bool create_user, Micros now);
  Result<IssuedSession, ApiError> verify(std::string_view email, std::string_view code, Micros now);

 private:
  UserStore& users_;
  Mailer& mailer_;
  Sessions& sessions_;
  std::string secret_;
};

}  // namespace velora
