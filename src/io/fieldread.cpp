#include "io/fieldread.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace trelk::io {

namespace {

// Longest mantissa kept in the conversion buffer; further digits are past the precision
// of a double (a field of our tables has at most a dozen).
constexpr int kMaxDigits = 200;

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Iterates over the non-blank characters of columns first..last of a line.
class FieldChars {
 public:
  FieldChars(std::string_view line, int first, int last) {
    const long n = static_cast<long>(line.size());
    long a = first - 1;
    long b = last;  // one past the last column
    if (b > n) b = n;
    if (a > b) a = b;
    s_ = line.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    skip();
  }
  bool done() const { return i_ >= s_.size(); }
  char peek() const { return s_[i_]; }
  void next() {
    ++i_;
    skip();
  }

 private:
  void skip() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  std::string_view s_;
  std::size_t i_ = 0;
};

bool valid_columns(int first, int last) { return first >= 1 && last >= first; }

// Matches the rest of the field, case-insensitively, against one of the words; a NaN
// may carry a parenthesised payload.
bool read_special(FieldChars& f, bool neg, double& value) {
  char w[16];
  int n = 0;
  bool paren = false;
  while (!f.done() && n < static_cast<int>(sizeof w)) {
    char c = upper(f.peek());
    if (c == '(') {
      paren = true;
      break;
    }
    w[n++] = c;
    f.next();
  }
  const std::string_view word(w, static_cast<std::size_t>(n));
  if (word == "NAN") {
    if (paren) {
      while (!f.done() && f.peek() != ')') f.next();
      if (f.done()) return false;
      f.next();
    }
    if (!f.done()) return false;
    value = std::numeric_limits<double>::quiet_NaN();
    if (neg) value = -value;
    return true;
  }
  if (paren || !f.done()) return false;
  if (word == "INF" || word == "INFINITY") {
    value = neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  return false;
}

}  // namespace

bool read_real_field(std::string_view line, int first, int last, double& value, int decimals) {
  if (!valid_columns(first, last)) return false;
  FieldChars f(line, first, last);
  if (f.done()) {
    value = 0.0;
    return true;
  }

  bool neg = false;
  if (f.peek() == '+' || f.peek() == '-') {
    neg = f.peek() == '-';
    f.next();
    if (f.done()) return false;
  }
  if (!is_digit(f.peek()) && f.peek() != '.') return read_special(f, neg, value);

  // Mantissa: the significant digits (leading zeros dropped) and the decimal exponent of
  // the place after the last one kept.
  char buf[kMaxDigits + 32];
  int nd = 0;          // significant digits kept
  long scale = 0;      // value = (the kept digits as an integer) * 10^scale
  bool point = false;
  int ndigits = 0;     // digits seen, zeros included
  while (!f.done()) {
    const char c = f.peek();
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (is_digit(c)) {
      ++ndigits;
      if (nd == 0 && c == '0') {
        if (point) --scale;
      } else if (nd < kMaxDigits) {
        buf[nd++] = c;
        if (point) --scale;
      } else if (!point) {
        ++scale;  // a dropped digit of the integer part
      }
    } else {
      break;
    }
    f.next();
  }
  if (ndigits == 0) return false;
  if (!point && decimals > 0) scale -= decimals;

  // Exponent: a letter with an optional sign, or a sign alone.
  long ex = 0;
  if (!f.done()) {
    char c = upper(f.peek());
    if (c == 'E' || c == 'D' || c == 'Q') {
      f.next();
      if (f.done()) return false;
      c = f.peek();
    }
    bool eneg = false;
    if (c == '+' || c == '-') {
      eneg = c == '-';
      f.next();
    }
    if (f.done()) return false;
    int ne = 0;
    while (!f.done() && is_digit(f.peek())) {
      if (ex < 100000000L) ex = ex * 10 + (f.peek() - '0');
      ++ne;
      f.next();
    }
    if (ne == 0 || !f.done()) return false;
    if (eneg) ex = -ex;
  }

  if (nd == 0) {
    value = neg ? -0.0 : 0.0;
    return true;
  }
  long e10 = scale + ex;  // value = digits * 10^e10
  // Beyond any double either way: decide here instead of asking the conversion.
  const long mag = e10 + nd;  // value lies in [10^(mag-1), 10^mag)
  if (mag > 400) {
    value = neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  if (mag < -400) {
    value = neg ? -0.0 : 0.0;
    return true;
  }
  int k = nd;
  buf[k++] = 'e';
  auto r = std::to_chars(buf + k, buf + sizeof buf, e10);
  k = static_cast<int>(r.ptr - buf);

  double x = 0.0;
  auto res = std::from_chars(buf, buf + k, x);
  if (res.ec == std::errc::result_out_of_range) {
    // Rounded to the nearest double: beyond the largest one is infinity, below the
    // smallest one zero.
    x = mag > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (res.ec != std::errc() || res.ptr != buf + k) {
    return false;
  }
  value = neg ? -x : x;
  return true;
}

bool read_int_field(std::string_view line, int first, int last, int& value) {
  if (!valid_columns(first, last)) return false;
  FieldChars f(line, first, last);
  if (f.done()) {
    value = 0;
    return true;
  }
  bool neg = false;
  if (f.peek() == '+' || f.peek() == '-') {
    neg = f.peek() == '-';
    f.next();
    if (f.done()) return false;
  }
  long long v = 0;
  while (!f.done()) {
    if (!is_digit(f.peek())) return false;
    v = v * 10 + (f.peek() - '0');
    if (v > 2147483648LL) return false;
    f.next();
  }
  if (neg) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace trelk::io
