// The rules of one-time sign-in codes: six digits, valid for one hour, used once, at most one
// new code per address per minute. A new code leaves the earlier ones usable (the newest five
// are kept). Wrong codes are counted per address across its codes: five within an hour of the
// first lock the address until that hour is over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/store.h"

namespace velora {

struct CodeRules {
  static constexpr int kDigits = 6;                         // decimal digits
  static constexpr Micros kLifetime = 3600 * kSecond;       // microseconds: one hour
  static constexpr Micros kResendInterval = 60 * kSecond;   // microseconds: one minute
  static constexpr int kKept = 5;                           // usable codes per address
  static constexpr int kMaxFailures = 5;                    // wrong codes per window
  static constexpr Micros kFailureWindow = 3600 * kSecond;  // microseconds: one hour
};

std::string new_sign_in_code();
// Codes are kept only as a keyed hash of address and code.
std::string hash_sign_in_code(std::string_view secret, std::string_view email,
                              std::string_view code);

// Whole seconds until the address may ask for another code (at least 1 while refused).
int seconds_until_resend(Micros last_sent_at, Micros now);

}  // namespace velora
