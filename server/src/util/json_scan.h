// A validating JSON scanner that keeps values as the exact text that was sent. Large values
// (a whole notes list, a shared section with images) are checked and stored without building a
// document tree.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velora/result.h"

namespace velora {

enum class JsonKind { Object, Array, String, Number, True, False, Null };

struct JsonSpan {
  JsonKind kind;
  std::string_view text;  // the value's own text, without surrounding white space
};

struct JsonScanError {
  size_t offset;
  std::string message;
};

// Checks that `text` is exactly one JSON value (RFC 8259, valid UTF-8), white space around it
// allowed. Nesting deeper than 512 levels is refused.
Result<JsonSpan, JsonScanError> scan_json(std::string_view text);

// Members (with decoded names) and elements of a span produced by scan_json or by these
// functions, one at a time in order until `visit` gives false: a body of millions of elements
// is walked without a list of them.
void for_each_member(
    const JsonSpan& object,
    const std::function<bool(const std::string& name, const JsonSpan& value)>& visit);
void for_each_element(const JsonSpan& array, const std::function<bool(const JsonSpan&)>& visit);
// The decoded text of a string span; nullopt for text JSON allows but UTF-8 cannot hold (a lone
// surrogate escape).
std::optional<std::string> json_string(const JsonSpan& string);

}  // namespace velora
