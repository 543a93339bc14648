// An authentication failure as the official client reads it: HTTP status, error code, message.
#pragma once

#include <string>

namespace velora {

struct AuthError {
  int status;
  std::string error_code;
  std::string message;
};

inline AuthError store_failure() {
  return {500, "unexpected_failure", "Database error, please try again"};
}

}  // namespace velora
