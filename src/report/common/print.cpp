/*
 * Turns reals, integers, blanks and texts into fixed-width fields, either appended as single
 * pieces to a channel's open line through ctx.run.units or placed into a caller's string at a
 * running position. real_into makes the choice between the fixed and exponent writers of io::num.
 * PRTREAL reaches it with small-value exponent 1-d, FMTREAL with 3-d. A row is built by successive
 * PRT calls and closed by PRTEOL.
 */
#include "report/common/print.hpp"

#include <cmath>
#include <cstring>

#include "io/numfmt.hpp"

namespace trelk::report {

namespace {

// 10^k as the single-precision value the bounds are computed in, widened.
double sp_pow10(int k) { return static_cast<double>(static_cast<float>(std::pow(10.0, k))); }

// Writes the field of x into out (w characters).
void real_into(char* out, int w, int d, double x, int small_exp) {
  const double ax = std::fabs(x);
  // Infinity and NaN are settled first: the magnitude tests below would send an infinity to the
  // exponent form and a NaN on to log10.
  if (!std::isfinite(x)) {
    io::num::put_f(out, w, d, x);
    return;
  }
  if (x == 0.0 || ax < 1e-50) {
    io::num::put_f(out, w, d, 0.0);
    return;
  }
  // Both bounds are powers of ten rounded to float and widened, so the limits are the
  // single-precision ones; with d = 5 and small_exp = -4, 0.00005 and 200000 both take the
  // exponent form.
  if (ax <= sp_pow10(small_exp) || ax >= sp_pow10(d)) {
    io::num::put_e(out, w, d, 0, 1, x);
    return;
  }
  const double L = std::log10(ax);
  const int t = static_cast<int>(std::trunc(L));
  // h is t for t >= 0 and t - 1 below. For 123.4, L = 2.09 and h = 2, so 5 - 2 = 3 decimals. For
  // 0.5, t = 0 and h = 0. For 0.005, L = -2.30, t = -2 and h = -3, which gives the exponent form.
  const int h = t < 0 ? t - 1 : t;
  if (h < -2) {
    io::num::put_e(out, w, d, 0, 1, x);
  } else {
    io::num::put_f(out, w, d - h, x);
  }
}

// Appends text at its fixed length n (padded with blanks or cut), optionally between blanks.
void put_fixed(RunContext& ctx, int ch, std::string_view text, std::size_t n, bool framed) {
  // 260 bytes hold the longest field, 256 characters between two blanks from PRTSTR256.
  char buf[260];
  std::size_t k = 0;
  if (framed) buf[k++] = ' ';
  std::size_t m = text.size() < n ? text.size() : n;
  std::memcpy(buf + k, text.data(), m);
  std::memset(buf + k + m, ' ', n - m);
  k += n;
  if (framed) buf[k++] = ' ';
  ctx.run.units.append(ch, std::string_view(buf, k));
}

// p is a 0-based index and must not be negative; the FMT callers return early on p < 0.
void place(std::string& buf, int p, const char* s, int n) {
  const std::size_t end = static_cast<std::size_t>(p) + static_cast<std::size_t>(n);
  if (buf.size() < end) buf.resize(end, ' ');
  std::memcpy(buf.data() + p, s, static_cast<std::size_t>(n));
}

}  // namespace

std::string real_field(int w, int d, double x, int small_exp) {
  if (w <= 0) return std::string();
  std::string s(static_cast<std::size_t>(w), ' ');
  real_into(s.data(), w, d, x, small_exp);
  return s;
}

std::string fixed_or_exp(int w, int d, double x) {
  if (w <= 0) return std::string();
  std::string s(static_cast<std::size_t>(w), ' ');
  io::num::put_f(s.data(), w, d, x);
  // An asterisk means the fixed field overflowed; only widths of 8 or more switch to Ew.(w-7), and
  // narrower fields keep the asterisks.
  if (s.find('*') == std::string::npos || w < 8) return s;
  io::num::put_e(s.data(), w, w - 7, 0, 0, x);
  return s;
}

void PRTREAL(RunContext& ctx, int ch, int w, int d, double x) {
  if (w <= 0) return;
  char buf[256];
  if (w > static_cast<int>(sizeof buf)) {
    ctx.run.units.append(ch, real_field(w, d, x, 1 - d));
    return;
  }
  real_into(buf, w, d, x, 1 - d);
  ctx.run.units.append(ch, std::string_view(buf, static_cast<std::size_t>(w)));
}

void PRTINT(RunContext& ctx, int ch, int w, int v) {
  if (w <= 0) return;
  char buf[256];
  if (w > static_cast<int>(sizeof buf)) {  // a field wider than the stack buffer
    std::string s(static_cast<std::size_t>(w), ' ');
    io::num::put_int(s.data(), w, -1, v);
    ctx.run.units.append(ch, s);
    return;
  }
  io::num::put_int(buf, w, -1, v);
  ctx.run.units.append(ch, std::string_view(buf, static_cast<std::size_t>(w)));
}

void PRTBLANK(RunContext& ctx, int ch, int n) {
  if (n < 1) return;
  ctx.run.units.append(ch, std::string(static_cast<std::size_t>(n), ' '));
}

void PRTSTR10(RunContext& ctx, int ch, std::string_view text) { put_fixed(ctx, ch, text, 10, true); }
void PRTSTR6(RunContext& ctx, int ch, std::string_view text) { put_fixed(ctx, ch, text, 6, true); }
void PRTSTR256(RunContext& ctx, int ch, std::string_view text) { put_fixed(ctx, ch, text, 256, true); }
void PRTSTR1(RunContext& ctx, int ch, std::string_view text) { put_fixed(ctx, ch, text, 1, false); }
void PRTSTR2(RunContext& ctx, int ch, std::string_view text) { put_fixed(ctx, ch, text, 2, false); }
void PRTSTR3(RunContext& ctx, int ch, std::string_view text) { put_fixed(ctx, ch, text, 3, false); }

void PRTCHARS(RunContext& ctx, int ch, std::string_view text) {
  // Texts longer than 256 are cut and trailing blanks dropped; an empty or all-blank text appends
  // nothing.
  if (text.size() > 256) text = text.substr(0, 256);
  std::size_t last = text.find_last_not_of(' ');
  if (last == std::string_view::npos) return;
  ctx.run.units.append(ch, text.substr(0, last + 1));
}

void PRTEOL(RunContext& ctx, int ch) { ctx.run.units.write_line(ch, " "); }

void FMTREAL(std::string& buf, int w, int d, double x, int& p) {
  if (w <= 0 || p < 0) return;
  // With small_exp 3 - d the buffer form switches to the exponent form at 10^(3-d), a hundred
  // times above PRTREAL's bound.
  std::string f = real_field(w, d, x, 3 - d);
  place(buf, p, f.data(), w);
  p += w;
}

void FMTBLANK(std::string& buf, int n, int& p) {
  if (n < 1 || p < 0) return;
  std::string b(static_cast<std::size_t>(n), ' ');
  place(buf, p, b.data(), n);
  p += n;
}

void FMTSTR(std::string& buf, std::string_view text, int n, int& p) {
  if (n < 1 || p < 0) return;
  // The text is cut to n characters or padded with blanks so that exactly n go into buf.
  std::string s(text.substr(0, static_cast<std::size_t>(n)));
  s.resize(static_cast<std::size_t>(n), ' ');
  place(buf, p, s.data(), n);
  p += n;
}

}  // namespace trelk::report
