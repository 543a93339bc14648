#include "auth/codes.h"

#include "util/crypto.h"
#include "velora/hex.h"

namespace velora {

std::string new_sign_in_code() {
  return random_digits(CodeRules::kDigits);
}

std::string hash_sign_in_code(std::string_view secret, std::string_view email,
                              std::string_view code) {
  std::string message = "sign-in-code\n";
  message += email;
  message += '\n';
  message += code;
  return to_hex(hmac_sha256(secret, message));
}

CodeCheck check_sign_in_code(const std::optional<SignInCode>& stored, std::string_view code_hash,
                             Micros now) {
  if (!stored) return CodeCheck::Missing;
  if (stored->expires_at <= now) return CodeCheck::Expired;
  if (stored->attempts >= CodeRules::kMaxAttempts) return CodeCheck::Locked;
  if (!constant_time_equal(stored->code_hash, code_hash)) return CodeCheck::Mismatch;
  return CodeCheck::Accepted;
}

int seconds_until_resend(Micros last_sent_at, Micros now) {
  Micros left = last_sent_at + CodeRules::kResendInterval - now;
  if (left <= 0) return 0;
  return static_cast<int>((left + kSecond - 1) / kSecond);
}

}  // namespace velora
