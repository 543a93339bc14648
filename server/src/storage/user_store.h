// Accounts and their one-time sign-in codes.
#pragma once

#include <optional>
#include <string>

#include "storage/value.h"

namespace velora {

struct User {
  std::string id;
  std::string email;
  std::string provider;       // the first way this user signed in ("email", "google")
  std::string providers;      // every way, comma-separated
  std::string user_metadata;  // JSON object text
  Micros created_at = 0;      // microseconds since the epoch, as every Micros field
  Micros updated_at = 0;
  std::optional<Micros> email_confirmed_at;
  std::optional<Micros> last_sign_in_at;
};

struct SignInCode {
  std::string email;
  std::string code_hash;
  bool create_user = true;
  Micros sent_at = 0;
  Micros expires_at = 0;
};

struct CodeIssue {
  bool issued = false;
  Micros last_sent_at = 0;  // when refused: the time the latest code was sent
};

// When an address may try codes: wrong codes are counted per address, whichever of its codes
// they were tried against, from the first wrong one; `max_failures` in `window` lock the
// address until that window ends.
struct CodeAttempts {
  Micros window = 0;
  int max_failures = 0;
};

struct CodeUse {
  enum class Verdict { Accepted, Wrong, Locked } verdict = Verdict::Wrong;
  bool create_user = false;  // of the accepted code
};

class UserStore {
 public:
  virtual ~UserStore() = default;

  virtual StoreResult<std::optional<User>> find_user(const std::string& id) = 0;
  virtual StoreResult<std::optional<User>> find_user_by_email(const std::string& email) = 0;
  // Creates the user unless the address is known, then records the sign-in: confirms the
  // address, adds the provider and merges `metadata` (a JSON object text) into user_metadata.
  virtual StoreResult<User> sign_in_user(const std::string& email, const std::string& provider,
                                         const std::string& metadata, Micros now) = 0;

  // Sign-in codes. A new code leaves the address's earlier ones usable until they are used or
  // expire; only the newest `kept` stay.
  // Stores the code unless the address received one after `not_after`.
  virtual StoreResult<CodeIssue> issue_code(const SignInCode& code, Micros not_after, int kept) = 0;
  // Uses the address's code of this hash (removing it) unless the address is locked; a miss
  // counts as a wrong code.
  virtual StoreResult<CodeUse> use_code(const std::string& email, const std::string& code_hash,
                                        Micros now, const CodeAttempts& attempts) = 0;
  // A code whose mail failed: removed, and the address may ask again at once.
  virtual StoreResult<Done> forget_code(const SignInCode& code) = 0;

  // Counts `amount` more events against `bucket` in fixed windows of `window`; false (counting
  // nothing) when that would pass `limit`. Shared by every instance on the database.
  virtual StoreResult<bool> take_rate(const std::string& bucket, int64_t amount, Micros now,
                                      Micros window, int64_t limit) = 0;
};

}  // namespace velora
