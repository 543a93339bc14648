// Values passed to and read from the database.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "util/time.h"
#include "velora/result.h"

namespace velora {

// A point in time for a column of the timestamp type (the engines store it differently).
struct Timestamp {
  Micros micros;
  bool operator==(const Timestamp&) const = default;
};

// NULL, text (also uuid and JSON text), a whole number, or a timestamp.
using Value = std::variant<std::nullptr_t, std::string, int64_t, Timestamp>;

inline bool is_null(const Value& v) {
  return std::holds_alternative<std::nullptr_t>(v);
}
inline const std::string* as_text(const Value& v) {
  return std::get_if<std::string>(&v);
}
inline std::string_view text_view(const Value& v) {
  const auto* s = as_text(v);
  return s ? std::string_view(*s) : std::string_view();
}
inline std::string text_or_empty(const Value& v) {
  return std::string(text_view(v));
}
int64_t as_int(const Value& v);  // 0 for NULL or text that is not a number
Micros as_micros(const Value& v);

struct StoreError {
  enum class Kind {
    Conflict,     // a unique key already exists
    NotNull,      // a required column was NULL
    Invalid,      // the database refused a value
    Unavailable,  // no connection to the database
    Internal,
  };
  Kind kind;
  std::string message;
};

// PostgreSQL takes text parameters as C strings: a NUL would end the text there, and a key
// "sections\0junk" would write the row "sections". Both engines refuse such text alike.
inline bool holds_nul(const std::vector<Value>& params) {
  for (const Value& v : params)
    if (const auto* s = std::get_if<std::string>(&v); s && s->find('\0') != std::string::npos)
      return true;
  return false;
}
inline StoreError nul_refused() {
  return StoreError{StoreError::Kind::Invalid, "a text value holds a NUL character"};
}

template <class T>
using StoreResult = Result<T, StoreError>;

}  // namespace velora
