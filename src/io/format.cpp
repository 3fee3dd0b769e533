/*
 * Compiles a format template once into a flat list of operations, then runs that list over output
 * items, appending text to a line and ending lines through a callback. Parser expands repeat
 * counts and bracketed groups into copies of their operations, and keeps literal text in one pool
 * addressed by offset and length. run walks the operations with an item index and a LineState of
 * references. The same loop therefore writes into a unit's own line (write, under the unit's
 * mutex), into a caller's buffer (apply) or into a string (format_to_string). Free-format output
 * skips templates: each item follows one blank, and reals use their shortest round-trip form.
 */
#include "io/format.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "io/numfmt.hpp"
#include "io/unit_impl.hpp"
#include "io/units.hpp"

namespace trelk::io {

namespace {

// The order matters: Op::data treats every kind from kInt on as one that consumes an item, so new
// non-data kinds must go before kInt.
enum OpKind : std::uint8_t { kLit, kSkip, kSlash, kScale, kInt, kFix, kExp, kGen, kAlpha };

struct Op {
  OpKind kind;
  int w = 0;   // width (A: -1 for plain A); kSkip: count; kScale: factor
  int d = 0;   // decimals (I: minimum digits, -1 for plain Iw)
  int e = 0;   // exponent digits (0: default)
  char exp_letter = 'E';  // letter of the exponent: D for the D descriptor
  // Offsets into Impl::pool rather than pointers, so copying an Impl copies the pool and the ops
  // together and stays valid.
  std::uint32_t lit = 0, len = 0;  // literal text in the pool
  bool data() const { return kind >= kInt; }
};

// The state of the line being written: the unit's own, or a scratch one.
struct LineState {
  std::string& line;
  // Blanks owed by X edits that are not yet written; they reach the line only when more text
  // follows, so a line never ends in them.
  int& pending;
  bool& open;
};

}  // namespace

struct Format::Impl {
  std::vector<Op> ops;
  std::string pool;
  bool leaves_open = false;
  bool has_data = false;
  std::string text;  // the template as given, for messages
};

namespace {

class Parser {
 public:
  Parser(std::string_view s, Format::Impl& im) : s_(s), im_(im) {}

  void parse() {
    skip_ws();
    bool outer = false;
    // The outer brackets are optional: "I3,A" parses the same as "(I3,A)".
    if (peek() == '(') {
      ++i_;
      outer = true;
    }
    std::vector<Op> ops;
    list(ops, outer ? ')' : '\0');
    if (outer) {
      if (peek() != ')') fail("missing closing bracket");
      ++i_;
    }
    skip_ws();
    // A backslash or dollar sign after the closing bracket also leaves the line open.
    while (i_ < s_.size() && (s_[i_] == '\\' || s_[i_] == '$')) {
      im_.leaves_open = true;
      ++i_;
      skip_ws();
    }
    if (i_ != s_.size()) fail("unexpected text after the template");
    im_.ops = std::move(ops);
    // A template with no data descriptor is never reused; run relies on this flag to stop after
    // one pass.
    for (const Op& op : im_.ops) im_.has_data = im_.has_data || op.data();
  }

 private:
  std::string_view s_;
  Format::Impl& im_;
  std::size_t i_ = 0;

  // The position reported is 1-based and points just past the text already consumed.
  [[noreturn]] void fail(const char* what) {
    throw FormatError(std::string("format template ") + std::string(s_) + ": " + what + " at " +
                                std::to_string(i_ + 1));
  }
  char peek() {
    skip_ws();
    return i_ < s_.size() ? s_[i_] : '\0';
  }
  void skip_ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  bool digit() {
    skip_ws();
    return i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]));
  }
  int number() {
    skip_ws();
    int v = 0;
    bool any = false;
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      v = v * 10 + (s_[i_++] - '0');
      // The cap keeps the int from overflowing on long digit runs; widths and counts above 100000
      // are rejected.
      if (v > 100000) fail("number too large");
      any = true;
    }
    if (!any) fail("number expected");
    return v;
  }

  void literal(std::vector<Op>& out) {
    const char q = s_[i_++];
    std::string t;
    for (;;) {
      if (i_ >= s_.size()) fail("unterminated literal");
      char c = s_[i_++];
      if (c == q) {
        // A doubled quote stands for one quote: 'it''s' stores it's.
        if (i_ < s_.size() && s_[i_] == q) {
          t.push_back(q);
          ++i_;
          continue;
        }
        break;
      }
      t.push_back(c);
    }
    Op op{kLit};
    op.lit = static_cast<std::uint32_t>(im_.pool.size());
    op.len = static_cast<std::uint32_t>(t.size());
    im_.pool += t;
    out.push_back(op);
  }

  // list := item { [,] item } until `close`
  void list(std::vector<Op>& out, char close) {
    for (;;) {
      char c = peek();
      if (c == '\0') {
        if (close == '\0') return;
        fail("unexpected end");
      }
      if (c == close) return;
      if (c == ',') {
        ++i_;
        continue;
      }
      item(out);
    }
  }

  void item(std::vector<Op>& out) {
    char c = peek();
    if (c == '\'' || c == '"') {
      literal(out);
      return;
    }
    if (c == '/') {
      ++i_;
      out.push_back(Op{kSlash});
      return;
    }
    if (c == '\\' || c == '$') {
      ++i_;
      im_.leaves_open = true;
      return;
    }
    if (c == ':') {  // stop when no item remains: already how every template ends
      ++i_;
      return;
    }
    // rep stays -1 when no count is written, so "X" and "1X" both give one blank, while an
    // explicit 0 is rejected below.
    int rep = -1;
    bool neg = false;
    if (c == '-' || c == '+') {
      neg = c == '-';
      ++i_;
      if (!digit()) fail("number expected after sign");
    }
    if (digit()) rep = number();
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
    if (neg && c != 'P') fail("sign outside a scale factor");
    if (c == 'P') {
      ++i_;
      Op op{kScale};
      // A bare P gives factor 0; "-2P" gives -2.
      op.w = neg ? -(rep < 0 ? 0 : rep) : (rep < 0 ? 0 : rep);
      out.push_back(op);
      // A descriptor may follow a scale factor directly (1PE12.4).
      char n = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
      // A digit is allowed too, so "1P2E12.4" parses as a scale factor followed by two E12.4
      // edits.
      if (n == 'E' || n == 'F' || n == 'G' || n == 'D' || std::isdigit(static_cast<unsigned char>(n))) item(out);
      return;
    }
    if (c == 'X') {
      ++i_;
      Op op{kSkip};
      op.w = rep < 0 ? 1 : rep;
      out.push_back(op);
      return;
    }
    if (c == '/') {
      ++i_;
      for (int r = 0; r < (rep < 0 ? 1 : rep); ++r) out.push_back(Op{kSlash});
      return;
    }
    if (c == '\'' || c == '"') fail("count before a literal");
    const int n = rep < 0 ? 1 : rep;
    if (rep == 0) fail("zero repeat count");
    std::vector<Op> one;
    if (c == '(') {
      ++i_;
      list(one, ')');
      if (peek() != ')') fail("missing closing bracket");
      ++i_;
    } else {
      one.push_back(descriptor());
    }
    // Groups are expanded by copying: 3(I2,X) becomes six ops, and nested groups were already
    // expanded by the recursive list call.
    for (int r = 0; r < n; ++r) out.insert(out.end(), one.begin(), one.end());
  }

  Op descriptor() {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
    ++i_;
    Op op{kInt};
    switch (c) {
      case 'I':
        op.kind = kInt;
        op.w = number();
        op.d = -1;
        if (peek() == '.') {
          ++i_;
          op.d = number();
        }
        break;
      case 'F':
        op.kind = kFix;
        op.w = number();
        if (peek() != '.') fail("F needs w.d");
        ++i_;
        op.d = number();
        break;
      case 'E':
      case 'D':
      case 'G':
        op.kind = (c == 'G') ? kGen : kExp;
        if (c == 'D') op.exp_letter = 'D';
        op.w = number();
        if (peek() != '.') fail("E, D and G need w.d");
        ++i_;
        op.d = number();
        if (std::toupper(static_cast<unsigned char>(peek())) == 'E' && c != 'D') {
          ++i_;
          op.e = number();
          if (op.e == 0) fail("zero exponent width");
        }
        break;
      case 'A':
        op.kind = kAlpha;
        op.w = digit() ? number() : -1;
        break;
      default:
        // Steps back so the error position points at the unknown letter itself.
        --i_;
        fail("unknown edit descriptor");
    }
    // A0 passes this check; put_alpha then writes nothing for it.
    if (op.w == 0 && op.kind != kAlpha) fail("zero width");
    return op;
  }
};

// Appends text to the line, first writing the blanks of pending X edits.
inline void emit(LineState& st, const char* p, std::size_t n) {
  // Returning before the pending blanks are written keeps an empty literal from materializing
  // earlier X edits.
  if (n == 0) return;
  if (st.pending > 0) {
    st.line.append(static_cast<std::size_t>(st.pending), ' ');
    st.pending = 0;
  }
  st.line.append(p, n);
}

// Makes room for a field of w characters at the end of the line and returns it.
inline char* field(LineState& st, int w) {
  if (st.pending > 0) {
    st.line.append(static_cast<std::size_t>(st.pending), ' ');
    st.pending = 0;
  }
  std::size_t at = st.line.size();
  st.line.resize(at + static_cast<std::size_t>(w));
  // The pointer is only valid until the line is next changed; callers fill the field at once.
  return st.line.data() + at;
}

double as_real(const Item& it) { return it.kind == Item::Int ? static_cast<double>(it.i) : it.d; }

long long as_int(const Item& it) {
  if (it.kind == Item::Int) return it.i;
  double v = std::trunc(it.d);
  // NaN fails both comparisons, so NaN and values beyond the long long range give 0; others
  // truncate toward zero (2.7 gives 2, -2.7 gives -2).
  if (!(v > -9.2e18 && v < 9.2e18)) return 0;
  return static_cast<long long>(v);
}

void put_alpha(LineState& st, int w, std::string_view s) {
  if (w < 0) {
    emit(st, s.data(), s.size());
  } else if (static_cast<std::size_t>(w) <= s.size()) {
    emit(st, s.data(), static_cast<std::size_t>(w));
  } else if (w > 0) {
    char* p = field(st, w);
    std::size_t pad = static_cast<std::size_t>(w) - s.size();
    std::memset(p, ' ', pad);
    std::memcpy(p + pad, s.data(), s.size());
  }
}

void put_item(LineState& st, const Op& op, const Item& it, int scale) {
  if (op.kind == kAlpha) {
    if (it.kind == Item::Text) {
      put_alpha(st, op.w, it.s);
    } else if (op.w > 0) {
      std::memset(field(st, op.w), '*', static_cast<std::size_t>(op.w));
    }
    return;
  }
  if (it.kind == Item::Text) {  // a text under a numeric descriptor
    std::memset(field(st, op.w), '*', static_cast<std::size_t>(op.w));
    return;
  }
  char* p = field(st, op.w);
  switch (op.kind) {
    case kInt: num::put_int(p, op.w, op.d, as_int(it)); break;
    case kFix: num::put_f(p, op.w, op.d, as_real(it)); break;
    case kExp: num::put_e(p, op.w, op.d, op.e, scale, as_real(it), op.exp_letter); break;
    case kGen: num::put_g(p, op.w, op.d, op.e, scale, as_real(it)); break;
    default: break;
  }
}

// Runs a template over the items. EndLine is called to end the current line.
template <typename EndLine>
void run(const Format::Impl& im, const Item* items, std::size_t n, LineState& st, EndLine&& end_line) {
  std::size_t idx = 0;
  int scale = 0;
  st.open = true;
  for (;;) {
    for (const Op& op : im.ops) {
      switch (op.kind) {
        case kLit: emit(st, im.pool.data() + op.lit, op.len); break;
        case kSkip: st.pending += op.w; break;
        case kSlash: end_line(); st.open = true; break;
        case kScale: scale = op.w; break;
        default:
          // Everything after this point in the pass is skipped, literals included: "('X=',I3,'
          // Y=',I3)" with the single item 5 gives "X=  5 Y=".
          if (idx >= n) goto done;
          put_item(st, op, items[idx++], scale);
      }
    }
    // End of the template: reused from its start, on a new line, while items remain.
    if (idx >= n || !im.has_data) break;
    end_line();
    st.open = true;
  }
done:
  if (!im.leaves_open) {
    // Even with no items the line is ended, so "(I3)" applied to nothing yields one empty line.
    end_line();
  }
}

}  // namespace

Format::Format(std::string_view tmpl) : impl_(new Impl) {
  impl_->text = std::string(tmpl);
  try {
    Parser(tmpl, *impl_).parse();
  } catch (...) {
    // The destructor does not run when a constructor throws, so the Impl is freed here before the
    // parse error propagates.
    delete impl_;
    throw;
  }
}
Format::~Format() { delete impl_; }
// A deep copy: each Format owns its own Impl.
Format::Format(const Format& o) : impl_(new Impl(*o.impl_)) {}
Format& Format::operator=(const Format& o) {
  if (this != &o) *impl_ = *o.impl_;
  return *this;
}

void Format::apply(const Item* items, std::size_t n, std::string& open_line, std::vector<std::string>& lines,
                   bool& leaves_open) const {
  int pending = 0;
  bool open = !open_line.empty();
  LineState st{open_line, pending, open};
  // The line starts from open_line's text, but pending is local, so X blanks still owed when the
  // template leaves the line open are dropped here.
  run(*impl_, items, n, st, [&] {
    lines.push_back(open_line);
    open_line.clear();
    pending = 0;
    open = false;
  });
  leaves_open = impl_->leaves_open;
  if (!leaves_open) open_line.clear();
}

void write(Units& u, int ch, const Format& f, const Item* items, std::size_t n) {
  Unit* un = u.unit(ch);
  if (!un || un->form != Form::Formatted) return;
  std::lock_guard<std::mutex> g(un->mtx);
  // The state refers to the unit's own fields, so pending X blanks and an open line carry over to
  // the unit's next write.
  LineState st{un->line, un->pending, un->line_open};
  run(*f.impl(), items, n, st, [un] { un->finish_line(); });
}

std::string format_to_string(const Format& f, const Item* items, std::size_t n) {
  std::string out, line;
  int pending = 0;
  bool open = false;
  LineState st{line, pending, open};
  bool first = true;
  run(*f.impl(), items, n, st, [&] {
    // Lines are joined with '\n' and no newline follows the last: "(I2,/,I2)" with 1 and 2 gives "
    // 1\n 2".
    if (!first) out.push_back('\n');
    first = false;
    out += line;
    line.clear();
    pending = 0;
    open = false;
  });
  // A line left open was never passed to end_line, so it is appended here.
  if (f.impl()->leaves_open) {
    if (!first) out.push_back('\n');
    out += line;
  }
  return out;
}

// Free-format numbers: integers in full; reals in the shortest form that reads back to
// the same double, fixed between 1e-3 and 1e7 and with an exponent outside, always with
// a decimal point or an exponent so that the text reads back as a real.
static void list_real(std::string& s, double x) {
  char buf[64];
  if (!std::isfinite(x)) {
    s += std::isnan(x) ? "NaN" : (x < 0 ? "-Infinity" : "Infinity");
    return;
  }
  // Turns -0.0 into +0.0, so zero prints as "0.0" with no sign.
  if (x == 0.0) x = 0.0;  // no sign on zero
  double ax = std::fabs(x);
  std::to_chars_result r;
  if (ax == 0.0 || (ax >= 1e-3 && ax < 1e7)) {
    r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    std::string_view v(buf, static_cast<std::size_t>(r.ptr - buf));
    s += v;
    // Fixed output of a whole value has no point (3.0 prints as "3"), so ".0" is added to keep it
    // readable as a real.
    if (v.find('.') == std::string_view::npos) s += ".0";
  } else {
    r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    // Above the fixed range the shortest scientific form is used with a capital E: 1e7 gives
    // "1E+07".
    for (char* p = buf; p < r.ptr; ++p) s.push_back(*p == 'e' ? 'E' : *p);
  }
}

static void append_list(std::string& s, const Item* items, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    s.push_back(' ');
    const Item& it = items[i];
    switch (it.kind) {
      case Item::Int: {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, it.i);
        s.append(buf, r.ptr);
        break;
      }
      case Item::Real: list_real(s, it.d); break;
      case Item::Text: s.append(it.s); break;
    }
  }
}

std::string list_to_string(const Item* items, std::size_t n) {
  std::string s;
  append_list(s, items, n);
  return s;
}

void write_list(Units& u, int ch, const Item* items, std::size_t n) {
  Unit* un = u.unit(ch);
  if (!un || un->form != Form::Formatted) return;
  std::lock_guard<std::mutex> g(un->mtx);
  std::string& s = un->line;
  // X blanks owed from an earlier template write on this line are written before the free-format
  // values.
  if (un->pending > 0) {
    s.append(static_cast<std::size_t>(un->pending), ' ');
    un->pending = 0;
  }
  append_list(s, items, n);
  un->finish_line();
}

void list_append(std::string& s, const Item* items, std::size_t n) {
  // Produces the same text as list_to_string, appended to out instead of a fresh string.
  for (std::size_t i = 0; i < n; ++i) {
    s.push_back(' ');
    const Item& it = items[i];
    switch (it.kind) {
      case Item::Int: {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, it.i);
        s.append(buf, r.ptr);
        break;
      }
      case Item::Real: list_real(s, it.d); break;
      case Item::Text: s.append(it.s); break;
    }
  }
}

}  // namespace trelk::io
