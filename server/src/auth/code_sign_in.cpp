#include "auth/code_sign_in.h"

#include <algorithm>
#include <cstdio>

#include "auth/codes.h"
#include "util/text.h"

namespace velora {
namespace {

AuthError invalid_email() {
  return {400, "email_address_invalid", "Invalid email address"};
}
AuthError expired_or_invalid() {
  return {403, "otp_expired", "Token has expired or is invalid"};
}

}  // namespace

CodeSignIn::CodeSignIn(Store& store, Mailer& mailer, Sessions& sessions, std::string secret)
    : store_(store), mailer_(mailer), sessions_(sessions), secret_(std::move(secret)) {}

Result<Done, AuthError> CodeSignIn::request(std::string_view raw_email, bool create_user,
                                            Micros now) {
  std::string email = normalize_email(raw_email);
  if (email.empty()) return fail(invalid_email());
  if (!create_user) {
    auto user = store_.find_user_by_email(email);
    if (!user) return fail(store_failure());
    if (!*user) return fail(AuthError{422, "otp_disabled", "Signups not allowed for otp"});
  }
  std::string code = new_sign_in_code();
  SignInCode record{
      email, hash_sign_in_code(secret_, email, code), create_user, now, now + CodeRules::kLifetime,
      0};
  auto issued = store_.issue_code(record, now - CodeRules::kResendInterval);
  if (!issued) return fail(store_failure());
  if (!issued->issued) {
    int seconds = std::max(1, seconds_until_resend(issued->last_sent_at, now));
    return fail(AuthError{429, "over_email_send_rate_limit",
                          "For security purposes, you can only request this after " +
                              std::to_string(seconds) + " seconds."});
  }
  auto sent = mailer_.send(sign_in_code_mail(email, code));
  if (!sent) {
    std::fprintf(stderr, "velora-server: sign-in mail for %s failed: %s\n", email.c_str(),
                 sent.error().c_str());
    // The address may ask again at once: no code reached it.
    (void)store_.forget_code(email);
    return fail(AuthError{424, "email_send_failed", "Error sending sign-in email"});
  }
  return Done{};
}

Result<IssuedSession, AuthError> CodeSignIn::verify(std::string_view raw_email,
                                                    std::string_view code, Micros now) {
  std::string email = normalize_email(raw_email);
  if (email.empty()) return fail(invalid_email());
  std::string submitted = std::string(trim_ascii(code));
  std::string hash = hash_sign_in_code(secret_, email, submitted);
  auto stored = store_.find_code(email);
  if (!stored) return fail(store_failure());
  switch (check_sign_in_code(*stored, hash, now)) {
    case CodeCheck::Mismatch:
      if (!store_.count_failed_attempt(email, (*stored)->code_hash)) return fail(store_failure());
      return fail(expired_or_invalid());
    case CodeCheck::Missing:
    case CodeCheck::Expired:
    case CodeCheck::Locked:
      return fail(expired_or_invalid());
    case CodeCheck::Accepted:
      break;
  }
  auto consumed = store_.consume_code(email, hash, CodeRules::kMaxAttempts, now);
  if (!consumed) return fail(store_failure());
  if (!*consumed) return fail(expired_or_invalid());
  if (!(*stored)->create_user) {
    auto existing = store_.find_user_by_email(email);
    if (!existing) return fail(store_failure());
    if (!*existing) return fail(AuthError{422, "otp_disabled", "Signups not allowed for otp"});
  }
  auto user = store_.sign_in_user(email, "email", "{}", now);
  if (!user) return fail(store_failure());
  return sessions_.start(*user, "otp", now);
}

}  // namespace velora
