#include "storage/value.h"

#include <charconv>

namespace velora {

int64_t as_int(const Value& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return *i;
  if (const auto* t = std::get_if<Timestamp>(&v)) return t->micros;
  if (const auto* s = std::get_if<std::string>(&v)) {
    int64_t out = 0;
    std::from_chars(s->data(), s->data() + s->size(), out);
    return out;
  }
  return 0;
}

Micros as_micros(const Value& v) {
  return as_int(v);
}

}  // namespace velora
