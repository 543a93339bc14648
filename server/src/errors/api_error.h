// An error answer of the API, in the shape its caller reads: the auth endpoints answer
// {"code": status, "error_code", "msg"}, the REST tables {"code", "details", "hint", "message"}.
#pragma once

#include <optional>
#include <string>

namespace velora {

enum class ErrorShape { Auth, Rest };

struct ApiError {
  ErrorShape shape;
  int status;  // HTTP status code
  std::string code;
  std::string message;
  std::optional<std::string> details;  // REST answers only
  std::optional<std::string> hint;     // REST answers only
};

std::string error_json(const ApiError& error);

}  // namespace velora
