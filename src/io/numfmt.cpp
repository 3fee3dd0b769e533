#include "io/numfmt.hpp"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace trelk::io::num {

namespace {

// A decimal value 0.d1 d2 ... dn x 10^exp, d1 != 0; n == 0 stands for zero.
struct Dec {
  int n = 0;
  int exp = 0;
  char dig[800];
};

void fill_stars(char* out, int w) {
  if (w > 0) std::memset(out, '*', static_cast<std::size_t>(w));
}

// Parses "d[.ddd]e[+-]xx" (std::to_chars scientific output).
void parse_sci(const char* b, const char* e, Dec& D) {
  int n = 0;
  const char* p = b;
  D.dig[n++] = *p++;
  if (p < e && *p == '.') {
    ++p;
    while (p < e && *p != 'e') D.dig[n++] = *p++;
  }
  int ex = 0;
  bool neg = false;
  if (p < e && *p == 'e') {
    ++p;
    if (*p == '-') neg = true;
    ++p;
    while (p < e) ex = ex * 10 + (*p++ - '0');
  }
  D.n = n;
  D.exp = (neg ? -ex : ex) + 1;
}

// Shortest digits that read back to the same double (closest of those when several).
void shortest(double ax, Dec& D) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific);
  parse_sci(buf, r.ptr, D);
  while (D.n > 1 && D.dig[D.n - 1] == '0') --D.n;
}

// Exact: ax rounded to p significant digits by the C library's correctly rounded printing.
void exact_sig(double ax, int p, Dec& D) {
  char buf[700];
  auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, p - 1);
  parse_sci(buf, r.ptr, D);
}

// Exact: ax rounded to d decimals.
void exact_fix(double ax, int d, Dec& D) {
  char buf[800];
  auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::fixed, d);
  const char* p = buf;
  int n = 0, ip = 0;
  bool seen_point = false, lead = true;
  int lead_frac_zeros = 0;
  for (; p < r.ptr; ++p) {
    if (*p == '.') {
      seen_point = true;
      continue;
    }
    if (lead && *p == '0') {
      if (seen_point) ++lead_frac_zeros;
      continue;
    }
    lead = false;
    D.dig[n++] = *p;
    if (!seen_point) ++ip;
  }
  while (n > 0 && D.dig[n - 1] == '0') --n;
  D.n = n;
  D.exp = ip > 0 ? ip : -lead_frac_zeros;
}

// Rounds S (in place) to its first p digits, rounding up when the first dropped digit is
// 5 or more. The caller has excluded an exact tie.
void cut_round(Dec& S, int p) {
  bool up = S.dig[p] >= '5';
  S.n = p;
  if (!up) return;
  int i = p - 1;
  while (i >= 0 && S.dig[i] == '9') S.dig[i--] = '0';
  if (i >= 0) {
    ++S.dig[i];
  } else {
    S.dig[0] = '1';
    for (int j = 1; j < p; ++j) S.dig[j] = '0';
    ++S.exp;
  }
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// ax * 10^k with one rounding: the powers up to 10^22 are exact doubles.
inline double scale10(double ax, int k) { return k >= 0 ? ax * kPow10[k] : ax / kPow10[-k]; }

// Rounds y (> 0, < 2^53, within one rounding of the exact product) to an integer, when
// that is safe: y is off by at most y * 2^-53, so unless its fraction lies within twice
// that of one half, the exact product rounds the same way. False when unsure.
inline bool safe_round(double y, std::uint64_t& r) {
  const double fl = std::floor(y);
  const double frac = y - fl;
  const double margin = y * 0x1p-51;
  if (std::fabs(frac - 0.5) <= margin) return false;
  r = static_cast<std::uint64_t>(fl) + (frac > 0.5 ? 1 : 0);
  return true;
}

// Writes the decimal digits of r (> 0) into D; returns their number.
inline int set_digits(std::uint64_t r, Dec& D) {
  char tmp[24];
  int n = 0;
  while (r) {
    tmp[n++] = static_cast<char>('0' + r % 10);
    r /= 10;
  }
  for (int i = 0; i < n; ++i) D.dig[i] = tmp[n - 1 - i];
  return n;
}

// Fast path of round_sig for normal values and p <= 15: one scaling by an exact power of
// ten, then an integer rounding that is taken only when provably the exact one.
bool fast_sig(double ax, int p, Dec& D) {
  if (p > 15 || ax < DBL_MIN) return false;
  int e2;
  std::frexp(ax, &e2);  // ax in [2^(e2-1), 2^e2)
  int e10 = ((e2 - 1) * 78913) >> 18;  // floor((e2-1) log10 2) <= floor(log10 ax)
  int k = p - 1 - e10;
  if (k < -22 || k > 22) return false;
  double y = scale10(ax, k);
  if (y >= kPow10[p]) {
    ++e10;
    --k;
    if (k < -22) return false;
    y = scale10(ax, k);
  }
  std::uint64_t r;
  if (!safe_round(y, r)) return false;
  if (r >= static_cast<std::uint64_t>(kPow10[p])) {  // rounded up a decade
    r /= 10;
    ++e10;
  }
  D.n = set_digits(r, D);
  D.exp = e10 + 1;
  return D.n == p;
}

// Fast path of round_fix: ax * 10^d rounded to an integer.
bool fast_fix(double ax, int d, Dec& D) {
  if (d > 22 || ax < DBL_MIN) return false;
  const double y = scale10(ax, d);
  if (y >= 1e15) return false;
  std::uint64_t r;
  if (!safe_round(y, r)) return false;
  if (r == 0) {
    D.n = 0;
    return true;
  }
  D.n = set_digits(r, D);
  D.exp = D.n - d;
  return true;
}

// ax (> 0, finite) rounded to p >= 1 significant digits; D.n == p.
//
// Fast path: the shortest round-trip digits S (Ryu) lie in the rounding interval of the
// double, as does its exact value X, and S is the closest to X of the shortest strings.
// Rounding S to p < len(S) digits then gives the same result as rounding X, unless the
// dropped part of S is exactly one "5": a decimal midpoint between S and X would be a
// shorter (or closer) string that reads back to the same double. With len(S) <= p <= 15,
// S is the only p-digit decimal within the double's interval, and X rounds to it.
// Everything else is printed exactly by the library.
// Subnormal values carry fewer digits than that: the library prints them.
void round_sig(double ax, int p, Dec& D) {
  if (fast_sig(ax, p, D)) return;
  if (ax < DBL_MIN) {
    exact_sig(ax, p, D);
    return;
  }
  shortest(ax, D);
  if (D.n > p) {
    if (D.dig[p] == '5' && D.n == p + 1) {
      exact_sig(ax, p, D);
      return;
    }
    cut_round(D, p);
  } else if (p <= 15) {
    for (int i = D.n; i < p; ++i) D.dig[i] = '0';
    D.n = p;
  } else {
    exact_sig(ax, p, D);
  }
}

// ax (> 0, finite) rounded to d decimals; D.n == 0 when it rounds to zero.
void round_fix(double ax, int d, Dec& D) {
  if (fast_fix(ax, d, D)) return;
  if (ax < DBL_MIN) {
    exact_fix(ax, d, D);
    return;
  }
  shortest(ax, D);
  const int p = D.exp + d;  // significant digits down to the d-th decimal
  if (p < 0) {
    D.n = 0;
  } else if (p == 0) {
    // Below 10^-d: 10^-d when above half of it, else zero.
    if (D.dig[0] == '5' && D.n == 1) {
      exact_fix(ax, d, D);
    } else if (D.dig[0] >= '5') {
      D.dig[0] = '1';
      D.n = 1;
      ++D.exp;
    } else {
      D.n = 0;
    }
  } else if (D.n > p) {
    if (D.dig[p] == '5' && D.n == p + 1) {
      exact_fix(ax, d, D);
      return;
    }
    cut_round(D, p);
  } else if (p > 15) {
    exact_fix(ax, d, D);
  }
}

// Digit at place value 10^(exp - 1 - i) for the i-th (0-based) digit; zero elsewhere.
inline char digit_at(const Dec& D, int idx) { return (idx >= 0 && idx < D.n) ? D.dig[idx] : '0'; }

inline bool is_negative(double x) { return x < 0.0; }  // -0.0 prints as zero

// Lays out the fixed form of D (value 0.D x 10^exp) with d decimals in w columns.
void layout_f(char* out, int w, int d, bool neg, const Dec& D) {
  const int ilen = (D.n > 0 && D.exp > 0) ? D.exp : 0;
  int len = (neg ? 1 : 0) + ilen + 1 + d;
  bool lead_zero = false;
  if (ilen == 0) {
    if (d == 0 || len + 1 <= w) {
      lead_zero = true;
      ++len;
    }
  }
  if (len > w) {
    fill_stars(out, w);
    return;
  }
  char* p = out;
  for (int i = 0; i < w - len; ++i) *p++ = ' ';
  if (neg) *p++ = '-';
  if (lead_zero) *p++ = '0';
  for (int i = 0; i < ilen; ++i) *p++ = digit_at(D, i);
  *p++ = '.';
  const int base = (D.n > 0) ? D.exp : 0;
  for (int i = 1; i <= d; ++i) *p++ = (D.n > 0) ? digit_at(D, base + i - 1) : '0';
}

void put_special(char* out, int w, double x) {
  // Infinity and NaN, as the Fortran runtimes write them.
  const char* s;
  if (std::isnan(x)) {
    s = "NaN";
  } else if (x < 0) {
    s = w >= 9 ? "-Infinity" : "-Inf";
  } else {
    s = w >= 8 ? "Infinity" : "Inf";
  }
  int n = static_cast<int>(std::strlen(s));
  if (n > w) {
    fill_stars(out, w);
    return;
  }
  std::memset(out, ' ', static_cast<std::size_t>(w - n));
  std::memcpy(out + (w - n), s, static_cast<std::size_t>(n));
}

}  // namespace

void put_int(char* out, int w, int m, long long v) {
  if (w <= 0) return;
  unsigned long long a = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  char digs[24];
  int nd = 0;
  if (!(a == 0 && m == 0)) {
    do {
      digs[nd++] = static_cast<char>('0' + a % 10);
      a /= 10;
    } while (a);
  }
  const int ndig = (m > nd) ? m : nd;
  const int len = ndig + (v < 0 ? 1 : 0);
  if (len > w) {
    fill_stars(out, w);
    return;
  }
  char* p = out;
  for (int i = 0; i < w - len; ++i) *p++ = ' ';
  if (v < 0) *p++ = '-';
  for (int i = nd; i < ndig; ++i) *p++ = '0';
  while (nd > 0) *p++ = digs[--nd];
}

void put_f(char* out, int w, int d, double x) {
  if (w <= 0) return;
  if (d < 0) d = 0;
  if (!std::isfinite(x)) {
    put_special(out, w, x);
    return;
  }
  Dec D;
  double ax = std::fabs(x);
  if (ax == 0.0) {
    D.n = 0;
  } else {
    round_fix(ax, d, D);
  }
  layout_f(out, w, d, is_negative(x), D);
}

void put_e(char* out, int w, int d, int e, int k, double x, char letter) {
  if (w <= 0) return;
  if (d < 0) d = 0;
  if (!std::isfinite(x)) {
    put_special(out, w, x);
    return;
  }
  // A scale factor outside -d < k < d+2 has no valid form.
  if (k <= -d || k >= d + 2) {
    fill_stars(out, w);
    return;
  }
  const bool neg = is_negative(x);
  const int nsig = (k <= 0) ? d + k : d + 1;
  Dec D;
  double ax = std::fabs(x);
  int pexp;
  if (ax == 0.0) {
    D.n = 0;
    pexp = 0;
  } else {
    round_sig(ax, nsig, D);
    pexp = D.exp - k;
  }
  // Exponent part.
  char ebuf[16];
  int elen = 0;
  int apexp = pexp < 0 ? -pexp : pexp;
  if (e > 0) {
    int lim = 1;
    for (int i = 0; i < e && lim <= 100000; ++i) lim *= 10;
    if (apexp >= lim) {
      fill_stars(out, w);
      return;
    }
    ebuf[elen++] = letter;
    ebuf[elen++] = pexp < 0 ? '-' : '+';
    for (int i = e - 1, v = apexp; i >= 0; --i, v /= 10) ebuf[elen + i] = static_cast<char>('0' + v % 10);
    elen += e;
  } else if (apexp <= 99) {
    ebuf[elen++] = letter;
    ebuf[elen++] = pexp < 0 ? '-' : '+';
    ebuf[elen++] = static_cast<char>('0' + apexp / 10);
    ebuf[elen++] = static_cast<char>('0' + apexp % 10);
  } else if (apexp <= 999) {
    ebuf[elen++] = pexp < 0 ? '-' : '+';
    ebuf[elen++] = static_cast<char>('0' + apexp / 100);
    ebuf[elen++] = static_cast<char>('0' + apexp / 10 % 10);
    ebuf[elen++] = static_cast<char>('0' + apexp % 10);
  } else {
    fill_stars(out, w);
    return;
  }
  // Mantissa.
  int len = (neg ? 1 : 0) + elen;
  bool lead_zero = false;
  if (k <= 0) {
    len += 1 + d;  // "." and d digits (-k zeros, then the significant ones)
    if (len + 1 <= w) {
      lead_zero = true;
      ++len;
    }
  } else {
    len += k + 1 + (d - k + 1);
  }
  if (len > w) {
    fill_stars(out, w);
    return;
  }
  char* p = out;
  for (int i = 0; i < w - len; ++i) *p++ = ' ';
  if (neg) *p++ = '-';
  if (k <= 0) {
    if (lead_zero) *p++ = '0';
    *p++ = '.';
    for (int i = 0; i < -k; ++i) *p++ = '0';
    for (int i = 0; i < nsig; ++i) *p++ = digit_at(D, i);
  } else {
    for (int i = 0; i < k; ++i) *p++ = digit_at(D, i);
    *p++ = '.';
    for (int i = k; i < nsig; ++i) *p++ = digit_at(D, i);
  }
  std::memcpy(p, ebuf, static_cast<std::size_t>(elen));
}

void put_g(char* out, int w, int d, int e, int k, double x) {
  if (w <= 0) return;
  if (!std::isfinite(x)) {
    put_special(out, w, x);
    return;
  }
  const int nb = e > 0 ? e + 2 : 4;  // trailing blanks of the fixed form
  const int fw = w - nb;
  double ax = std::fabs(x);
  if (d <= 0) {
    // G w.0 has no fixed form with d-e decimals: the exponent form.
    put_e(out, w, d, e, k, x);
    return;
  }
  Dec D;
  if (ax == 0.0) {
    D.n = 0;
    if (fw <= 0) {
      fill_stars(out, w);
      return;
    }
    layout_f(out, fw, d - 1, false, D);
    if (out[0] == '*') {
      fill_stars(out, w);
      return;
    }
    std::memset(out + fw, ' ', static_cast<std::size_t>(nb));
    return;
  }
  round_sig(ax, d, D);
  if (D.exp >= 0 && D.exp <= d) {
    if (fw <= 0) {
      fill_stars(out, w);
      return;
    }
    layout_f(out, fw, d - D.exp, is_negative(x), D);
    if (out[0] == '*') {
      fill_stars(out, w);
      return;
    }
    std::memset(out + fw, ' ', static_cast<std::size_t>(nb));
    return;
  }
  put_e(out, w, d, e, k, x);
}

}  // namespace trelk::io::num
