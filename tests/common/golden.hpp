// Golden text files: a produced text compared byte for byte with a file under
// tests/<folder>/fixtures/ whose lines were checked by hand against the report formats.
//
//   EXPECT_TRUE(trelk::golden::matches("loadtransfer/fixtures/axialls_loadxfer.txt", text));
//
// A mismatch names the first differing line and column and shows both lines, with the
// line ends made visible. The fixture is never written by a test: to look at what the
// code produces, set TRELK_GOLDEN_OUT to a folder outside the source tree and run the
// test; every compared text is written there under the fixture's relative path, for a
// human to inspect (and, once checked by hand against the formats, to copy over the
// fixture). The comparison still decides the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "common/fixture_util.hpp"

namespace trelk::golden {

namespace fs = std::filesystem;

// The folder of the test sources (tests/).
inline fs::path tests_dir() { return fs::path(TRELK_SOURCE_DIR) / "tests"; }

// A line of text with its blanks made visible and its end marked: "abc  " -> "abc··$"
// ("abc··" and a note when the line has no line end).
inline std::string visible(const std::string& s, bool ended) {
  std::string out;
  for (char c : s) {
    if (c == ' ') {
      out += "\xC2\xB7";  // middle dot
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out + (ended ? "$" : "   (no line end)");
}

// Where the first difference between two texts lies: line and column from 1, and the
// two lines there ("" past the end). Equal texts give line 0.
struct Difference {
  std::size_t line = 0, column = 0;
  std::string want, got;
  bool want_ended = false, got_ended = false;  // whether each line has a line end
};

inline Difference first_difference(const std::string& want, const std::string& got) {
  Difference d;
  if (want == got) return d;
  std::size_t i = 0;
  const std::size_t n = std::min(want.size(), got.size());
  while (i < n && want[i] == got[i]) ++i;
  // The line holding offset i, its start and its number.
  const std::size_t start = i == 0 ? 0 : want.rfind('\n', i - 1) + 1;  // npos + 1 == 0
  d.line = 1;
  for (std::size_t k = 0; k < start; ++k) d.line += want[k] == '\n';
  d.column = i - start + 1;
  auto line_at = [start](const std::string& s, std::string& line, bool& ended) {
    if (start >= s.size()) return;
    const std::size_t e = s.find('\n', start);
    ended = e != std::string::npos;
    line = s.substr(start, ended ? e - start : std::string::npos);
  };
  line_at(want, d.want, d.want_ended);
  line_at(got, d.got, d.got_ended);
  return d;
}

// Writes the produced text under TRELK_GOLDEN_OUT when it is set to a folder outside the
// test sources; never touches a fixture.
inline void write_out(const std::string& fixture, const std::string& produced) {
  const char* out = std::getenv("TRELK_GOLDEN_OUT");
  if (!out || !*out) return;
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::path(out), ec);
  const fs::path src = fs::weakly_canonical(tests_dir(), ec);
  const std::string r = root.string(), s = src.string();
  if (r.compare(0, s.size(), s) == 0 && (r.size() == s.size() || r[s.size()] == '/')) {
    ADD_FAILURE() << "TRELK_GOLDEN_OUT=" << out << " lies in the test sources; nothing written";
    return;
  }
  const fs::path dest = root / fixture;
  fs::create_directories(dest.parent_path(), ec);
  testutil::write_file(dest, produced);
}

inline std::string shown(const std::string& line, bool ended) {
  return line.empty() && !ended ? std::string("(end of text)") : visible(line, ended);
}

// Compares a produced text with the fixture file tests/<fixture>.
inline ::testing::AssertionResult matches(const std::string& fixture, const std::string& produced) {
  write_out(fixture, produced);
  const fs::path path = tests_dir() / fixture;
  if (!fs::is_regular_file(path)) return ::testing::AssertionFailure() << "fixture " << path << " is missing";
  const std::string want = testutil::read_file(path);
  const Difference d = first_difference(want, produced);
  if (d.line == 0) return ::testing::AssertionSuccess();
  std::ostringstream m;
  m << fixture << ": first difference at line " << d.line << ", column " << d.column << "\n"
    << "  fixture : " << shown(d.want, d.want_ended) << "\n"
    << "  produced: " << shown(d.got, d.got_ended) << "\n"
    << "  (" << want.size() << " bytes expected, " << produced.size() << " produced; '$' ends a line, '\xC2\xB7' is a blank)";
  return ::testing::AssertionFailure() << m.str();
}

}  // namespace trelk::golden
