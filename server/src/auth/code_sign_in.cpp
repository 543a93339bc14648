#include "auth/code_sign_in.h"

#include <algorithm>
#include <cstdio>

#include "auth/codes.h"
#include "errors/catalogue.h"
#include "util/text.h"

namespace velora {

namespace {
constexpr Micros kHour = 3600 * kSecond;
}  // namespace

CodeSignIn::CodeSignIn(UserStore& users, Mailer& mailer, Sessions& sessions, std::string secret,
                       MailLimits limits)
    : users_(users),
      mailer_(mailer),
      sessions_(sessions),
      secret_(std::move(secret)),
      limits_(limits) {}

Result<Done, ApiError> CodeSignIn::request(std::string_view raw_email, bool create_user,
                                           const std::string& client, Micros now) {
  std::string email = normalize_email(raw_email);
  if (email.empty()) return fail(errors::invalid_email());
  if (!create_user) {
    auto user = users_.find_user_by_email(email);
    if (!user) return fail(errors::auth_store_failure());
    if (!*user) return fail(errors::otp_disabled());
  }
  std::string code = new_sign_in_code();
  SignInCode record{email, hash_sign_in_code(secret_, email, code), create_user, now,
                    now + CodeRules::kLifetime};
  auto issued = users_.issue_code(record, now - CodeRules::kResendInterval, CodeRules::kKept);
  if (!issued) return fail(errors::auth_store_failure());
  if (!issued->issued) {
    int seconds = std::max(1, seconds_until_resend(issued->last_sent_at, now));
    return fail(errors::over_email_send_rate_limit(seconds));
  }
  // Counted only for codes that would go out: a refused resend costs the client nothing.
  if (auto allowed = take_mail_allowance(client, now); !allowed) {
    (void)users_.forget_code(record);
    return fail(allowed.error());
  }
  auto sent = mailer_.send(sign_in_code_mail(email, code));
  if (!sent) {
    std::fprintf(stderr, "velora-server: sign-in mail for %s failed: %s\n", email.c_str(),
                 sent.error().c_str());
    // The address may ask again at once: no code reached it.
    (void)users_.forget_code(record);
    return fail(errors::email_send_failed());
  }
  return Done{};
}

Result<Done, ApiError> CodeSignIn::take_mail_allowance(const std::string& client, Micros now) {
  auto per_client = users_.take_rate("mail-client:" + client, 1, now, kHour,
                                     static_cast<int64_t>(limits_.per_client_hour));
  if (!per_client) return fail(errors::auth_store_failure());
  if (!*per_client) return fail(errors::over_request_rate_limit());
  auto in_all = users_.take_rate("mail", 1, now, kHour, static_cast<int64_t>(limits_.per_hour));
  if (!in_all) return fail(errors::auth_store_failure());
  if (!*in_all) return fail(errors::email_rate_limit_exceeded());
  return Done{};
}

Result<IssuedSession, ApiError> CodeSignIn::verify(std::string_view raw_email,
                                                   std::string_view code, Micros now) {
  std::string email = normalize_email(raw_email);
  if (email.empty()) return fail(errors::invalid_email());
  std::string submitted = std::string(trim_ascii(code));
  auto used = users_.use_code(email, hash_sign_in_code(secret_, email, submitted), now,
                              {CodeRules::kFailureWindow, CodeRules::kMaxFailures});
  if (!used) return fail(errors::auth_store_failure());
  if (used->verdict != CodeUse::Verdict::Accepted) return fail(errors::otp_expired());
  if (!used->create_user) {
    auto existing = users_.find_user_by_email(email);
    if (!existing) return fail(errors::auth_store_failure());
    if (!*existing) return fail(errors::otp_disabled());
  }
  auto user = users_.sign_in_user(email, "email", "{}", now);
  if (!user) return fail(errors::auth_store_failure());
  return sessions_.start(*user, "otp", now);
}

}  // namespace velora
