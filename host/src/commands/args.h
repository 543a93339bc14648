// Decoding of a command's named arguments. A value of the wrong type or a missing required one
// is not an operational failure: the page's promise is rejected with the message.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "app/json.h"

namespace velora::args {

class InvalidArguments : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

const Json& required(const Json& args, const char* name);
std::string required_string(const Json& args, const char* name);
bool required_bool(const Json& args, const char* name);
// Absent or null gives nothing.
std::optional<std::string> optional_string(const Json& args, const char* name);

}  // namespace velora::args
