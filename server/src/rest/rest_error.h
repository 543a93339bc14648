// A REST failure in the shape the official client reads: status, code, message, details, hint.
#pragma once

#include <optional>
#include <string>

namespace velora {

struct RestError {
  int status;
  std::string code;
  std::string message;
  std::optional<std::string> details;
  std::optional<std::string> hint;
};

std::string rest_error_json(const RestError& error);

}  // namespace velora
