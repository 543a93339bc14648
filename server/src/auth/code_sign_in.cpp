#include "auth/code_sign_in.h"

#include <algorithm>
#include <cstdio>

#include "auth/codes.h"
#include "errors/catalogue.h"
#include "util/text.h"

namespace velora {

CodeSignIn::CodeSignIn(UserStore& users, Mailer& mailer, Sessions& sessions, std::string secret)
    : users_(users), mailer_(mailer), sessions_(sessions), secret_(std::move(secret)) {}

Result<Done, ApiError> CodeSignIn::request(std::string_view raw_email, bool create_user,
                                           Micros now) {
  std::string email = normalize_email(raw_email);
  if (email.empty()) return fail(errors::invalid_email());
  if (!create_user) {
    auto user = users_.find_user_by_email(email);
    if (!user) return fail(errors::auth_store_failure());
    if (!*user) return fail(errors::otp_disabled());
  }
  std::string code = new_sign_in_code();
  SignInCode record{
      email, hash_sign_in_code(secret_, email, code), create_user, now, now + CodeRules::kLifetime,
      0};
  auto issued = users_.issue_code(record, now - CodeRules::kResendInterval);
  if (!issued) return fail(errors::auth_store_failure());
  if (!issued->issued) {
    int seconds = std::max(1, seconds_until_resend(issued->last_sent_at, now));
    return fail(errors::over_email_send_rate_limit(seconds));
  }
  auto sent = mailer_.send(sign_in_code_mail(email, code));
  if (!sent) {
    std::fprintf(stderr, "velora-server: sign-in mail for %s failed: %s\n", email.c_str(),
                 sent.error().c_str());
    // The address may ask again at once: no code reached it.
    (void)users_.forget_code(email);
    return fail(errors::email_send_failed());
  }
  return Done{};
}

Result<IssuedSession, ApiError> CodeSignIn::verify(std::string_view raw_email,
                                                   std::string_view code, Micros now) {
  std::string email = normalize_email(raw_email);
  if (email.empty()) return fail(errors::invalid_email());
  std::string submitted = std::string(trim_ascii(code));
  std::string hash = hash_sign_in_code(secret_, email, submitted);
  auto stored = users_.find_code(email);
  if (!stored) return fail(errors::auth_store_failure());
  switch (check_sign_in_code(*stored, hash, now)) {
    case CodeCheck::Mismatch:
      if (!users_.count_failed_attempt(email, (*stored)->code_hash))
        return fail(errors::auth_store_failure());
      return fail(errors::otp_expired());
    case CodeCheck::Missing:
    case CodeCheck::Expired:
    case CodeCheck::Locked:
      return fail(errors::otp_expired());
    case CodeCheck::Accepted:
      break;
  }
  auto consumed = users_.consume_code(email, hash, CodeRules::kMaxAttempts, now);
  if (!consumed) return fail(errors::auth_store_failure());
  if (!*consumed) return fail(errors::otp_expired());
  if (!(*stored)->create_user) {
    auto existing = users_.find_user_by_email(email);
    if (!existing) return fail(errors::auth_store_failure());
    if (!*existing) return fail(errors::otp_disabled());
  }
  auto user = users_.sign_in_user(email, "email", "{}", now);
  if (!user) return fail(errors::auth_store_failure());
  return sessions_.start(*user, "otp", now);
}

}  // namespace velora
