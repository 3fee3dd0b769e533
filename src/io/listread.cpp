#include "io/listread.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "io/units.hpp"

namespace trelk::io {

namespace {

inline bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Kind of a numeric text: 0 not a number, 1 integer, 2 real.
int classify(std::string_view t) {
  std::size_t i = 0, n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t d0 = i;
  while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
  std::size_t nd = i - d0;
  bool real = false;
  if (i < n && t[i] == '.') {
    real = true;
    ++i;
    std::size_t f0 = i;
    while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    nd += i - f0;
  }
  if (nd == 0) return 0;
  if (i < n && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
    real = true;
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t e0 = i;
    while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    if (i == e0) return 0;
  }
  if (i != n) return 0;
  return real ? 2 : 1;
}

bool parse_int(std::string_view t, int& v) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  long long x = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), x);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
  if (x < -2147483648LL || x > 2147483647LL) return false;
  v = static_cast<int>(x);
  return true;
}

bool parse_real(std::string_view t, double& v) {
  char buf[128];
  if (t.size() >= sizeof buf) return false;
  std::size_t n = 0;
  for (char c : t) {
    if (c == 'd' || c == 'D') c = 'e';
    if (n == 0 && c == '+') continue;
    buf[n++] = c;
  }
  auto r = std::from_chars(buf, buf + n, v, std::chars_format::general);
  if (r.ptr != buf + n) return false;
  if (r.ec == std::errc::result_out_of_range) return false;
  if (r.ec != std::errc()) return false;
  return std::isfinite(v);
}

}  // namespace

std::string fixed_width(std::string_view line, std::size_t width) {
  std::string s(line.substr(0, width));
  s.resize(width, ' ');
  return s;
}

std::string surplus_warning(long line, const std::string& values) {
  return "     WARNING: LINE " + std::to_string(line) +
         " OF THE INPUT DATA FILE HOLDS VALUES AFTER THE END OF ITS RECORD, IGNORED: " + values;
}

ListReader::ListReader(Units& u, int ch) : u_(u), ch_(ch) {}

long ListReader::line_number() const { return u_.line_number(ch_); }

long ListReader::value_line(std::size_t i) const {
  if (rec_lines_.empty()) return u_.line_number(ch_);
  const std::size_t k = i < value_rec_line_.size() ? value_rec_line_[i] : rec_lines_.size() - 1;
  return rec_lines_[k].first;
}

const std::string& ListReader::value_line_text(std::size_t i) const {
  static const std::string none;
  if (rec_lines_.empty()) return none;
  const std::size_t k = i < value_rec_line_.size() ? value_rec_line_[i] : rec_lines_.size() - 1;
  return rec_lines_[k].second;
}

// The values that stand on a record's last line after its last value: those of a repeat
// that went past the record (rest_copies of rest_value), then every value after `from`,
// up to a slash or to the first text that is not a value (a note).
void ListReader::report_surplus(const std::string& line, std::size_t from, long rest_copies,
                                std::string_view rest_value) {
  std::vector<std::string> vals;
  if (rest_copies > 0) vals.push_back(std::to_string(rest_copies) + "*" + std::string(rest_value));
  std::size_t i = from, n = line.size();
  while (i < n) {
    while (i < n && (blank(line[i]) || line[i] == ',')) ++i;
    if (i >= n || line[i] == '/') break;
    std::size_t j = i;
    while (j < n && !blank(line[j]) && line[j] != ',' && line[j] != '/') ++j;
    std::string_view tok(line.data() + i, j - i);
    std::string_view val = tok;
    const std::size_t star = tok.find('*');
    if (star != std::string_view::npos) {
      std::string_view cnt = tok.substr(0, star);
      if (cnt.empty() || classify(cnt) != 1 || cnt[0] == '+' || cnt[0] == '-') break;
      val = tok.substr(star + 1);
    }
    if (!val.empty() && classify(val) == 0) break;  // a note, not a value
    vals.emplace_back(tok);
    i = j;
  }
  if (vals.empty()) return;
  span_.surplus = true;
  if (!surplus_) return;
  std::string text;
  for (std::size_t k = 0; k < vals.size() && k < static_cast<std::size_t>(kSurplusShown); ++k) {
    if (k > 0) text += ' ';
    text += vals[k];
  }
  if (vals.size() > static_cast<std::size_t>(kSurplusShown)) text += " ...";
  surplus_(u_.line_number(ch_), text);
}

bool ListReader::read(std::initializer_list<Target> targets, ReadError& err) {
  scratch_.assign(targets.begin(), targets.end());
  return read(scratch_, err);
}

bool ListReader::read(const std::vector<Target>& targets, ReadError& err) {
  const std::size_t want = targets.size();
  std::size_t next = 0;  // next target to fill
  std::string line;
  // What came last: the start of the record, a value, or a comma (a comma right after
  // the start or after another comma is a null value).
  enum { Start, Value, Comma } prev = Start;

  before_ = span_;
  span_ = Span{};
  auto fail = [&](const std::string& what) {
    span_.first = next > 0 ? rec_lines_[value_rec_line_[0]].first : 0;
    span_.last = u_.line_number(ch_);
    err.line = u_.line_number(ch_);
    err.text = line;
    err.what = what;
    return false;
  };

  rec_lines_.clear();
  value_rec_line_.assign(want, 0);
  // Every value from `next` on to `upto` stands on the record's current line.
  auto mark = [&](std::size_t upto) {
    for (std::size_t k = next; k < upto && k < want; ++k) value_rec_line_[k] = rec_lines_.size() - 1;
  };

  do {
    if (!u_.read_line(ch_, line)) {
      err.line = 0;
      err.text.clear();
      err.read_failed = u_.read_failed(ch_);
      err.what = err.read_failed ? "the file cannot be read"
                 : next == 0     ? "end of file where a record was expected"
                                 : "end of file inside a record";
      span_.first = next > 0 ? rec_lines_[value_rec_line_[0]].first : 0;
      span_.last = u_.line_number(ch_);
      return false;
    }
    // The record keeps the lines its values stand on and its last line: a line that holds
    // none of its values (a blank line inside the record) is replaced by the next one, so
    // that what the reader keeps does not grow with the lines it skips.
    if (!rec_lines_.empty() && !(next > 0 && value_rec_line_[next - 1] == rec_lines_.size() - 1)) {
      rec_lines_.back().first = u_.line_number(ch_);
      rec_lines_.back().second = line;
    } else {
      rec_lines_.emplace_back(u_.line_number(ch_), line);
    }
    std::size_t i = 0, n = line.size();
    while (next < want) {
      while (i < n && blank(line[i])) ++i;
      if (i >= n) break;  // the record continues on the next line
      char c = line[i];
      if (c == ',') {
        ++i;
        if (prev != Value) {  // null value: the target keeps its value
          mark(next + 1);
          ++next;
          if (next == want) report_surplus(line, i, 0, "");
        }
        prev = Comma;
        continue;
      }
      if (c == '/') {  // the record ends here; the rest keep their values
        mark(want);
        span_.first = rec_lines_[value_rec_line_[0]].first;
        span_.last = u_.line_number(ch_);
        span_.whole = true;
        return true;
      }
      std::size_t j = i;
      while (j < n && !blank(line[j]) && line[j] != ',' && line[j] != '/') ++j;
      std::string_view tok(line.data() + i, j - i);
      i = j;
      // A value right after a value needs a separator between them: blanks did it.
      long rep = 1;
      std::string_view val = tok;
      std::size_t star = tok.find('*');
      if (star != std::string_view::npos) {
        std::string_view cnt = tok.substr(0, star);
        int r = 0;
        if (cnt.empty() || classify(cnt) != 1 || cnt[0] == '+' || cnt[0] == '-' || !parse_int(cnt, r) || r < 1)
          return fail("malformed repeat count \"" + std::string(tok) + "\"");
        rep = r;
        val = tok.substr(star + 1);
        if (val.empty()) {  // r* : r null values
          const std::size_t take =
              static_cast<std::size_t>(rep) < want - next ? static_cast<std::size_t>(rep) : want - next;
          mark(next + take);
          next += take;
          if (next == want) report_surplus(line, i, rep - static_cast<long>(take), "");
          prev = Value;
          continue;
        }
      }
      const int kind = classify(val);
      if (kind == 0) return fail("malformed value \"" + std::string(tok) + "\"");
      long r = 0;
      for (; r < rep && next < want; ++r, ++next) {
        value_rec_line_[next] = rec_lines_.size() - 1;
        const Target& t = targets[next];
        if (std::holds_alternative<int*>(t)) {
          int v = 0;
          if (kind != 1) return fail("a whole number was expected, not \"" + std::string(val) + "\"");
          if (!parse_int(val, v)) return fail("whole number out of range \"" + std::string(val) + "\"");
          if (int* p = std::get<int*>(t)) *p = v;
        } else {
          double v = 0;
          if (!parse_real(val, v)) return fail("number out of range \"" + std::string(val) + "\"");
          if (double* p = std::get<double*>(t)) *p = v;
        }
      }
      prev = Value;
      if (next == want) report_surplus(line, i, rep - r, val);
    }
    // A record of no values takes a line whole: whatever stands on it is left over.
    if (want == 0) report_surplus(line, 0, 0, "");
  } while (next < want);
  span_.first = want > 0 ? rec_lines_[value_rec_line_[0]].first : u_.line_number(ch_);
  span_.last = u_.line_number(ch_);
  span_.whole = true;
  return true;
}

bool ListReader::read_text(std::string& out, std::size_t width, ReadError& err) {
  // A line of text is a record of its own among the spans.
  before_ = span_;
  span_ = Span{u_.line_number(ch_) + 1, u_.line_number(ch_) + 1, false, true};
  std::string line;
  if (!u_.read_line(ch_, line)) {
    err.line = 0;
    err.text.clear();
    err.read_failed = u_.read_failed(ch_);
    err.what = err.read_failed ? "the file cannot be read" : "end of file where a line of text was expected";
    out.assign(width, ' ');
    return false;
  }
  out = fixed_width(line, width);
  return true;
}

}  // namespace trelk::io
