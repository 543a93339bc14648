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
  int attempts = 0;  // wrong codes tried against this one
};

struct CodeIssue {
  bool issued = false;
  Micros last_sent_at = 0;  // when refused: the time the current code was sent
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

  // Sign-in codes, one per address.
  // Stores the code unless the address received one after `not_after`.
  virtual StoreResult<CodeIssue> issue_code(const SignInCode& code, Micros not_after) = 0;
  virtual StoreResult<std::optional<SignInCode>> find_code(const std::string& email) = 0;
  virtual StoreResult<Done> count_failed_attempt(const std::string& email,
                                                 const std::string& code_hash) = 0;
  // Removes the code when it is still usable; false when another request used it first, it
  // expired or it was locked meanwhile.
  virtual StoreResult<bool> consume_code(const std::string& email, const std::string& code_hash,
                                         int max_attempts, Micros now) = 0;
  virtual StoreResult<Done> forget_code(const std::string& email) = 0;
};

}  // namespace velora
