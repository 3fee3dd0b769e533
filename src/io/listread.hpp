// Free-format (list-directed) reads of the input data file.
//
// Values are separated by blanks, tabs or commas; a record continues over lines until all
// its values are read; values after the last needed one on a line are ignored; the next
// record starts on a new line; a slash ends the record early and leaves the values not
// yet read unchanged; r*value stands for r copies and r* or ",," for r null values (left
// unchanged). Integers have no decimal point; reals may have a point and an E or D
// exponent. A malformed value, a value of the wrong kind or the end of the file inside a
// record is an error carrying the line number and text.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace trelk::io {

class Units;

struct ReadError {
  long line = 0;          // line number of the offending line (0: end of file)
  std::string text;       // that line as read
  std::string what;       // short description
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

 private:
  Units& u_;
  int ch_;
  std::vector<Target> scratch_;
};

// Fixed-width text of a line: cut to width, padded with blanks.
std::string fixed_width(std::string_view line, std::size_t width);

}  // namespace trelk::io
