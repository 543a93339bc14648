#include "commands/args.h"

namespace velora::args {
namespace {

[[noreturn]] void fail(const char* name, const char* what) {
  throw InvalidArguments(std::string("invalid argument `") + name + "`: " + what);
}

}  // namespace

const Json& required(const Json& args, const char* name) {
  if (!args.is_object()) throw InvalidArguments("arguments must be an object");
  const auto it = args.find(name);
  if (it == args.end()) fail(name, "missing required key");
  return *it;
}

std::string required_string(const Json& args, const char* name) {
  const Json& value = required(args, name);
  if (!value.is_string()) fail(name, "expected a string");
  return value.get<std::string>();
}

bool required_bool(const Json& args, const char* name) {
  const Json& value = required(args, name);
  if (!value.is_boolean()) fail(name, "expected a boolean");
  return value.get<bool>();
}

std::optional<std::string> optional_string(const Json& args, const char* name) {
  if (!args.is_object()) throw InvalidArguments("arguments must be an object");
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) fail(name, "expected a string or null");
  return it->get<std::string>();
}

}  // namespace velora::args
