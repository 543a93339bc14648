// Sign-in with a one-time code sent by mail.
#pragma once

#include <string>
#include <string_view>

#include "auth/auth_error.h"
#include "auth/sessions.h"
#include "mail/mailer.h"
#include "storage/store.h"

namespace velora {

class CodeSignIn {
 public:
  CodeSignIn(Store& store, Mailer& mailer, Sessions& sessions, std::string secret);

  // Mails a new code. `create_user` false refuses addresses that have no account yet.
  Result<Done, AuthError> request(std::string_view email, bool create_user, Micros now);
  Result<IssuedSession, AuthError> verify(std::string_view email, std::string_view code,
                                          Micros now);

 private:
  Store& store_;
  Mailer& mailer_;
  Sessions& sessions_;
  std::string secret_;
};

}  // namespace velora
