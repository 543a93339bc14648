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

int seconds_until_resend(Micros last_sent_at, Micros now) {
  Micros left = last_sent_at + CodeRules::kResendInterval - now;
  if (left <= 0) return 0;
  return static_cast<int>((left + kSecond - 1) / kSecond);
}

}  // namespace velora
