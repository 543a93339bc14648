#include "util/json_scan.h"

#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

#include "velora/hex.h"

namespace velora {
namespace {

constexpr int kMaxDepth = 512;

class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  size_t skip_ws(size_t i) const {
    while (i < s_.size() && (s_[i] == ' ' || s_[i] == '\t' || s_[i] == '\n' || s_[i] == '\r')) ++i;
    return i;
  }

  // Scans one value starting at i (no leading white space); returns its end or sets error_.
  size_t value(size_t i, int depth, JsonKind& kind) {
    if (i >= s_.size()) return error(i, "unexpected end of input");
    switch (s_[i]) {
      case '{':
        kind = JsonKind::Object;
        return object(i, depth);
      case '[':
        kind = JsonKind::Array;
        return array(i, depth);
      case '"':
        kind = JsonKind::String;
        return string(i);
      case 't':
        kind = JsonKind::True;
        return literal(i, "true");
      case 'f':
        kind = JsonKind::False;
        return literal(i, "false");
      case 'n':
        kind = JsonKind::Null;
        return literal(i, "null");
      default:
        if (s_[i] == '-' || (s_[i] >= '0' && s_[i] <= '9')) {
          kind = JsonKind::Number;
          return number(i);
        }
        return error(i, "unexpected character");
    }
  }

  size_t string(size_t i) {
    ++i;  // opening quote
    while (i < s_.size()) {
      // Plain ASCII text, eight bytes at a time: most of a large value is note text.
      while (i + 8 <= s_.size()) {
        uint64_t word;
        std::memcpy(&word, s_.data() + i, 8);
        if (needs_care(word)) break;
        i += 8;
      }
      if (i >= s_.size()) break;
      auto c = static_cast<unsigned char>(s_[i]);
      if (c == '"') return i + 1;
      if (c == '\\') {
        if (i + 1 >= s_.size()) break;
        char e = s_[i + 1];
        if (e == 'u') {
          for (int k = 2; k < 6; ++k) {
            if (i + k >= s_.size() || hex_digit_value(s_[i + k]) < 0)
              return error(i, "bad \\u escape");
          }
          i += 6;
        } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' ||
                   e == 'r' || e == 't') {
          i += 2;
        } else {
          return error(i, "bad escape");
        }
      } else if (c < 0x20) {
        return error(i, "control character in string");
      } else if (c < 0x80) {
        ++i;
      } else {
        size_t n = utf8_sequence(i);
        if (n == 0) return error(i, "invalid UTF-8");
        i += n;
      }
    }
    return error(i, "unterminated string");
  }

  bool failed() const { return failed_; }
  size_t error_offset() const { return error_offset_; }
  const std::string& error_message() const { return error_message_; }

 private:
  // Whether any byte of the word is a quote, a backslash, a control character or not ASCII.
  static bool needs_care(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    auto has_zero = [](uint64_t x) { return (x - kOnes) & ~x & kHigh; };
    uint64_t below_space = (w - kOnes * 0x20) & ~w & kHigh;
    return (has_zero(w ^ (kOnes * '"')) | has_zero(w ^ (kOnes * '\\')) | below_space |
            (w & kHigh)) != 0;
  }

  size_t error(size_t at, const char* message) {
    if (!failed_) {
      failed_ = true;
      error_offset_ = at;
      error_message_ = message;
    }
    return s_.size() + 1;
  }

  size_t object(size_t i, int depth) {
    if (depth >= kMaxDepth) return error(i, "nesting too deep");
    i = skip_ws(i + 1);
    if (i < s_.size() && s_[i] == '}') return i + 1;
    while (true) {
      if (i >= s_.size() || s_[i] != '"') return error(i, "expected a member name");
      i = string(i);
      if (failed_) return i;
      i = skip_ws(i);
      if (i >= s_.size() || s_[i] != ':') return error(i, "expected ':'");
      i = skip_ws(i + 1);
      JsonKind k;
      i = value(i, depth + 1, k);
      if (failed_) return i;
      i = skip_ws(i);
      if (i < s_.size() && s_[i] == ',') {
        i = skip_ws(i + 1);
        continue;
      }
      if (i < s_.size() && s_[i] == '}') return i + 1;
      return error(i, "expected ',' or '}'");
    }
  }

  size_t array(size_t i, int depth) {
    if (depth >= kMaxDepth) return error(i, "nesting too deep");
    i = skip_ws(i + 1);
    if (i < s_.size() && s_[i] == ']') return i + 1;
    while (true) {
      JsonKind k;
      i = value(i, depth + 1, k);
      if (failed_) return i;
      i = skip_ws(i);
      if (i < s_.size() && s_[i] == ',') {
        i = skip_ws(i + 1);
        continue;
      }
      if (i < s_.size() && s_[i] == ']') return i + 1;
      return error(i, "expected ',' or ']'");
    }
  }

  size_t literal(size_t i, std::string_view word) {
    if (s_.substr(i, word.size()) != word) return error(i, "unexpected character");
    return i + word.size();
  }

  size_t number(size_t i) {
    size_t start = i;
    auto digit = [&](size_t k) { return k < s_.size() && s_[k] >= '0' && s_[k] <= '9'; };
    if (s_[i] == '-') ++i;
    if (!digit(i)) return error(start, "bad number");
    if (s_[i] == '0') {
      ++i;
    } else {
      while (digit(i)) ++i;
    }
    if (i < s_.size() && s_[i] == '.') {
      ++i;
      if (!digit(i)) return error(start, "bad number");
      while (digit(i)) ++i;
    }
    if (i < s_.size() && (s_[i] == 'e' || s_[i] == 'E')) {
      ++i;
      if (i < s_.size() && (s_[i] == '+' || s_[i] == '-')) ++i;
      if (!digit(i)) return error(start, "bad number");
      while (digit(i)) ++i;
    }
    return i;
  }

  // Length of the well-formed UTF-8 sequence at i, or 0.
  size_t utf8_sequence(size_t i) const {
    auto at = [&](size_t k) -> unsigned {
      return k < s_.size() ? static_cast<unsigned char>(s_[k]) : 0u;
    };
    unsigned c = at(i);
    auto cont = [&](size_t k) { return (at(k) & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
      unsigned c1 = at(i + 1);
      if (c == 0xE0 && c1 < 0xA0) return 0;  // overlong
      if (c == 0xED && c1 > 0x9F) return 0;  // surrogates
      return cont(i + 1) && cont(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
      unsigned c1 = at(i + 1);
      if (c == 0xF0 && c1 < 0x90) return 0;  // overlong
      if (c == 0xF4 && c1 > 0x8F) return 0;  // beyond U+10FFFF
      return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    return 0;
  }

  std::string_view s_;
  bool failed_ = false;
  size_t error_offset_ = 0;
  std::string error_message_;
};

}  // namespace

Result<JsonSpan, JsonScanError> scan_json(std::string_view text) {
  Scanner sc(text);
  size_t start = sc.skip_ws(0);
  JsonKind kind = JsonKind::Null;
  size_t end = sc.value(start, 0, kind);
  if (!sc.failed() && sc.skip_ws(end) != text.size()) {
    return fail(JsonScanError{end, "unexpected text after the value"});
  }
  if (sc.failed()) return fail(JsonScanError{sc.error_offset(), sc.error_message()});
  return JsonSpan{kind, text.substr(start, end - start)};
}

void for_each_member(
    const JsonSpan& object,
    const std::function<bool(const std::string& name, const JsonSpan& value)>& visit) {
  if (object.kind != JsonKind::Object) return;
  std::string_view s = object.text;
  Scanner sc(s);
  size_t i = sc.skip_ws(1);
  while (i < s.size() && s[i] == '"') {
    size_t key_end = sc.string(i);
    std::string key = json_string({JsonKind::String, s.substr(i, key_end - i)}).value_or("");
    i = sc.skip_ws(sc.skip_ws(key_end) + 1);
    JsonKind kind;
    size_t end = sc.value(i, 0, kind);
    if (!visit(key, JsonSpan{kind, s.substr(i, end - i)})) return;
    i = sc.skip_ws(end);
    if (i < s.size() && s[i] == ',') i = sc.skip_ws(i + 1);
  }
}

void for_each_element(const JsonSpan& array, const std::function<bool(const JsonSpan&)>& visit) {
  if (array.kind != JsonKind::Array) return;
  std::string_view s = array.text;
  Scanner sc(s);
  size_t i = sc.skip_ws(1);
  while (i < s.size() && s[i] != ']') {
    JsonKind kind;
    size_t end = sc.value(i, 0, kind);
    if (!visit(JsonSpan{kind, s.substr(i, end - i)})) return;
    i = sc.skip_ws(end);
    if (i < s.size() && s[i] == ',') i = sc.skip_ws(i + 1);
  }
}

std::optional<std::string> json_string(const JsonSpan& string) {
  std::string_view t = string.text;
  if (t.size() >= 2 && t.find('\\') == std::string_view::npos)
    return std::string(t.substr(1, t.size() - 2));
  auto parsed = nlohmann::json::parse(t, nullptr, false);
  if (!parsed.is_string()) return std::nullopt;
  return parsed.get<std::string>();
}

}  // namespace velora
