#include "util/time.h"

#include <chrono>
#include <cstdio>

namespace velora {
namespace {

// Days between 1970-01-01 and the given proleptic Gregorian date.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
  int64_t year;
  unsigned month, day;
};

Civil civil_from_days(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool leap(int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned days_in_month(int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  bool done() const { return i_ == s_.size(); }
  char peek() const { return done() ? '\0' : s_[i_]; }
  bool eat(char c) {
    if (peek() != c) return false;
    ++i_;
    return true;
  }
  // Exactly `n` digits.
  bool digits(int n, int64_t& out) {
    out = 0;
    for (int k = 0; k < n; ++k) {
      char c = peek();
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
      ++i_;
    }
    return true;
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
};

struct Split {
  int64_t days;
  int64_t micros_of_day;
};

Split split(Micros t) {
  int64_t days = t / (86400 * kSecond);
  int64_t rest = t % (86400 * kSecond);
  if (rest < 0) {
    rest += 86400 * kSecond;
    --days;
  }
  return {days, rest};
}

}  // namespace

Micros now_micros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<Micros> parse_timestamp(std::string_view text) {
  Reader r(text);
  int64_t year, month, day, hour = 0, minute = 0, second = 0;
  if (!r.digits(4, year) || !r.eat('-') || !r.digits(2, month) || !r.eat('-') || !r.digits(2, day))
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, unsigned(month)))
    return std::nullopt;
  int64_t micros = 0;
  int64_t offset_minutes = 0;
  if (!r.done()) {
    if (!r.eat('T') && !r.eat(' ')) return std::nullopt;
    if (!r.digits(2, hour) || !r.eat(':') || !r.digits(2, minute)) return std::nullopt;
    if (r.eat(':')) {
      if (!r.digits(2, second)) return std::nullopt;
      if (r.eat('.')) {
        int count = 0;
        int64_t digit;
        bool round_up = false;
        while (r.peek() >= '0' && r.peek() <= '9') {
          r.digits(1, digit);
          if (count < 6) {
            micros = micros * 10 + digit;
          } else if (count == 6) {
            round_up = digit >= 5;
          }
          ++count;
        }
        if (count == 0) return std::nullopt;
        for (int k = count; k < 6; ++k) micros *= 10;
        if (round_up) ++micros;
      }
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    if (r.eat('Z') || r.eat('z')) {
    } else if (r.peek() == '+' || r.peek() == '-') {
      int sign = r.peek() == '-' ? -1 : 1;
      r.eat(r.peek());
      int64_t oh, om = 0;
      if (!r.digits(2, oh)) return std::nullopt;
      if (r.eat(':')) {
        if (!r.digits(2, om)) return std::nullopt;
      } else if (!r.done()) {
        if (!r.digits(2, om)) return std::nullopt;
      }
      if (oh > 15 || om > 59) return std::nullopt;
      offset_minutes = sign * (oh * 60 + om);
    }
  }
  if (!r.done()) return std::nullopt;
  int64_t days = days_from_civil(year, unsigned(month), unsigned(day));
  int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offset_minutes * 60;
  return seconds * kSecond + micros;
}

std::string format_timestamp(Micros t) {
  auto [days, of_day] = split(t);
  Civil c = civil_from_days(days);
  int64_t secs = of_day / kSecond;
  int64_t frac = of_day % kSecond;
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld",
                        static_cast<long long>(c.year), c.month, c.day,
                        static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                        static_cast<long long>(secs % 60));
  std::string out(buf, n);
  if (frac) {
    char f[8];
    std::snprintf(f, sizeof f, "%06lld", static_cast<long long>(frac));
    std::string fs(f);
    while (fs.back() == '0') fs.pop_back();
    out += '.';
    out += fs;
  }
  out += "+00:00";
  return out;
}

std::string format_mail_date(Micros t) {
  static constexpr const char* kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  auto [days, of_day] = split(t);
  Civil c = civil_from_days(days);
  int64_t secs = of_day / kSecond;
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%s, %02u %s %04lld %02lld:%02lld:%02lld +0000",
                        kDays[((days % 7) + 7) % 7], c.day, kMonths[c.month - 1],
                        static_cast<long long>(c.year), static_cast<long long>(secs / 3600),
                        static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
  return std::string(buf, n);
}

std::string format_compact(Micros t) {
  auto [days, of_day] = split(t);
  Civil c = civil_from_days(days);
  int64_t secs = of_day / kSecond;
  char buf[64];
  int n = std::snprintf(
      buf, sizeof buf, "%04lld%02u%02uT%02lld%02lld%02lld.%06lldZ", static_cast<long long>(c.year),
      c.month, c.day, static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
      static_cast<long long>(secs % 60), static_cast<long long>(of_day % kSecond));
  return std::string(buf, n);
}

}  // namespace velora
