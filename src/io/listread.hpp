// Free-format (list-directed) reads of the input data file.
//
// Values are separated by blanks, tabs or commas; a record continues over lines until all
// its values are read; values after the last needed one on a line are ignored; the next
// record starts on a new line; a slash ends the record early and leaves the values not
// yet read unchanged; r*value stands for r copies and r* or ",," for r null values (left
// unchanged). Integers have no decimal point; reals may have a point and an E or D
// exponent. A malformed value, a value of the wrong kind or the end of the file inside a
// record is an error carrying the line number and text; a read that fails (an error of the
// device) is an error of its own kind, never taken for the end of the file.
//
// What a record keeps for its messages is the lines its values stand on and its last line,
// however many blank lines it runs over.
//
// Values left on the last line of a record, after the record's last value, are ignored; a
// reader that sets a surplus handler hears of every such line (its number and the values
// left over), so that a record shifted by a value too many or too few can be told. Text
// that does not begin with a number (a note) is not a value and is not reported.
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace trelk::io {

class Units;

struct ReadError {
  long line = 0;          // line number of the offending line (0: end of file)
  std::string text;       // that line as read
  std::string what;       // short description
  bool read_failed = false;  // the file could not be read (an error of the device, not its end)
};

// A target of a free-format read.
using Target = std::variant<int*, double*>;

class ListReader {
 public:
  ListReader(Units& u, int ch);

  // Read one record into the targets, in order. Returns false and fills err on failure.
  bool read(const std::vector<Target>& targets, ReadError& err);
  bool read(std::initializer_list<Target> targets, ReadError& err);

  // Read one line as text of exactly `width` characters (cut when longer, padded with
  // blanks when shorter). False at end of file.
  bool read_text(std::string& out, std::size_t width, ReadError& err);

  long line_number() const;

  // Where value i (0-based) of the record read last stood: its line number and that
  // line's text. A value the record left unchanged (after a slash, a null value) is put
  // on the record's last line.
  long value_line(std::size_t i) const;
  const std::string& value_line_text(std::size_t i) const;

  // Called for every line on which values stand after the last value of a record: the
  // line number and the values left over, as written (at most kSurplusShown of them,
  // then " ...").
  using SurplusHandler = std::function<void(long line, const std::string& values)>;
  void on_surplus(SurplusHandler h) { surplus_ = std::move(h); }
  static constexpr int kSurplusShown = 8;

  // The lines a record's values stood on: the line of its first value (0: it took none)
  // and the last line the reader read for it (where a failed read stopped); surplus, its
  // last line held values after its end; whole, all its values were read.
  struct Span {
    long first = 0;
    long last = 0;
    bool surplus = false;
    bool whole = false;
  };
  // The record read last (or whose read failed) and the record before it.
  const Span& last_record() const { return span_; }
  const Span& record_before() const { return before_; }

 private:
  void report_surplus(const std::string& line, std::size_t from, long rest_copies, std::string_view rest_value);

  Units& u_;
  int ch_;
  std::vector<Target> scratch_;
  std::vector<std::size_t> value_rec_line_;  // per value of the last record: index into rec_lines_
  std::vector<std::pair<long, std::string>> rec_lines_;  // the lines of the last record
  SurplusHandler surplus_;
  Span span_, before_;
};

// The warning of a line with values after the end of its record, as the runtime file and
// the input echo print it.
std::string surplus_warning(long line, const std::string& values);

// Fixed-width text of a line: cut to width, padded with blanks.
std::string fixed_width(std::string_view line, std::size_t width);

}  // namespace trelk::io
