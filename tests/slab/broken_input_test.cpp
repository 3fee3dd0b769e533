// Malformed slab inputs: every one ends the reading with failure and a line on SLABLIST,
// and none reads or writes outside an array (the arrays check their indices; the table is
// also run under the address and undefined-behaviour sanitizers).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "slab_fixture.hpp"

using namespace trelk;
using trelk::slabtest::first_lines;
using trelk::slabtest::fixture;
using trelk::slabtest::joined;
using trelk::slabtest::SlabRead;
using trelk::slabtest::with_line;
using trelk::slabtest::with_lines_at;

namespace {

// A diagnosis of the reader: its own failure line, a check's diagnosis or the halt lines.
bool has_diagnosis(const SlabRead& r) { return r.list.find("\n *** ") != std::string::npos; }

struct Broken {
  const char* name;
  std::string text;
};

std::vector<Broken> broken_inputs() {
  const std::string b = fixture("fourpiles_2x2.dat");  // read with 4 piles
  std::string crlf;
  for (char ch : b) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  // 2147483647 and -2147483648 are the ends of a 32-bit int, and 99999999999 lies past them. The
  // binary case passes its length, 11, so the embedded NUL byte stays in the string.
  return {
      {"empty file", ""},
      {"title only", first_lines(b, 1)},
      {"control record cut short at the end of the file", " T\n21 4 1 8 2 0 0\n"},
      {"a word in the control record", with_line(b, 1, "21 4 one 8 2 0 0 0 0 0 1 0 0 0 4 1")},
      {"a real in the control record", with_line(b, 1, "21 4 1 8.0 2 0 0 0 0 0 1 0 0 0 4 1")},
      {"an integer beyond 32 bits", with_line(b, 1, "21 4 1 8 2 0 0 0 0 0 1 0 0 0 99999999999 1")},
      {"no time record", first_lines(b, 2)},
      {"a real iteration limit", with_line(b, 2, "1.0 0.0 1.0 0.1 10.5 0.001")},
      {"a time value beyond the doubles", with_line(b, 2, "1.0 0.0 1e999 0.1 10 0.001")},
      {"a word in the time record", with_line(b, 2, "1.0 zero 1.0 0.1 10 0.001")},
      {"end of file inside the elements", first_lines(b, 5)},
      {"end of file inside an element record", first_lines(b, 3) + "1 1 1 1 3 11\n"},
      {"a word where a node number stands", with_line(b, 4, "2 2 1 3 5 13 eleven 4 8 12 7")},
      {"element record ended early by a slash", with_line(b, 4, "2 2 1 3 5 13 /")},
      {"element number 0", with_line(b, 3, "0 1 1 1 3 11 9 2 7 10 6")},
      {"element number beyond NELEM", with_line(b, 6, "5 4 1 11 13 21 19 12 16 20 15")},
      {"element number far beyond NELEM", with_line(b, 6, "2147483647 4 1 11 13 21 19 12 16 20 15")},
      {"negative element number", with_line(b, 6, "-2147483648 4 1 11 13 21 19 12 16 20 15")},
      {"node list never reaching NPOIN", with_line(b, 27, "20 21 2 2")},
      {"end of file inside the nodes", first_lines(b, 15)},
      {"node number 0", with_line(b, 10, "0 4 1 -2")},
      {"node number beyond NPOIN", with_line(b, 10, "2147483647 4 1 -2")},
      {"a word where a coordinate stands", with_line(b, 10, "4 4 one -2")},
      {"a coordinate beyond the doubles", with_line(b, 10, "4 4 1e400 -2")},
      {"end of file before the material", first_lines(b, 28)},
      {"material number 0", with_line(b, 28, "0 3.0E+06 0.2 1.5")},
      {"material number beyond NMATS", with_line(b, 28, "7 3.0E+06 0.2 1.5")},
      {"a word in the material", with_line(b, 28, "1 3.0E+06 steel 1.5")},
      {"zero thickness", with_line(b, 28, "1 3.0E+06 0.2 0.0")},
      {"end of file inside the point loads", first_lines(b, 29) + "0 0 0 0\n"},
      {"a point load outside the slab", with_line(b, 29, "0 2.5 0 0 -100 0 0 0")},
      {"end of file inside the pile points", first_lines(b, 32)},
      {"a pile point outside the slab", with_line(b, 33, "9 9")},
      {"a word in a pile point", with_line(b, 33, "1 half")},
      {"more pile points than piles", with_line(b, 1, "21 4 1 8 2 0 0 0 0 0 1 0 0 0 5 1") + "1 1\n"},
      {"a nodal load at a node beyond the mesh",
       with_lines_at(with_line(b, 1, "21 4 1 8 2 0 1 0 0 0 1 0 0 0 4 1"), 29, {"22 1 2 3 4 5 6"})},
      {"3-node elements", with_line(b, 1, "21 4 1 3 2 0 0 0 0 0 1 0 0 0 4 1")},
      {"no elements", with_line(b, 1, "21 0 1 8 2 0 0 0 0 0 1 0 0 0 4 1")},
      {"huge counts of every kind",
       with_line(b, 1, "21 4 1 8 2 21 2147483647 2147483647 2147483647 2147483647 2147483647 2147483647 "
                       "2147483647 2147483647 4 1")},
      {"huge element count", with_line(b, 1, "21 2147483647 1 8 2 0 0 0 0 0 1 0 0 0 4 1")},
      {"huge node count", with_line(b, 1, "2147483647 2147483647 1 8 2 0 0 0 0 0 1 0 0 0 4 1")},
      {"negative counts everywhere", with_line(b, 1, "-5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5")},
      {"most negative counts", with_line(b, 1,
                                         "-2147483648 -2147483648 -2147483648 -2147483648 -2147483648 -2147483648 "
                                         "-2147483648 -2147483648 -2147483648 -2147483648 -2147483648 -2147483648 "
                                         "-2147483648 -2147483648 -2147483648 -2147483648")},
      {"binary bytes in a record", with_line(b, 12, std::string("6 6 \x01\xff\x00-2 -1", 11))},
      {"duplicate element records leaving one unset", with_line(b, 4, "1 1 1 1 3 11 9 2 7 10 6")},
      {"restraints of nodes outside the mesh",
       with_lines_at(with_line(b, 1, "21 4 1 8 2 2 0 0 0 0 1 0 0 0 4 1"), 28,
                     {"0 1 1 1 1 1 1 0 0 0 0 0 0", "99 1 1 1 1 1 1 0 0 0 0 0 0"})},
      {"a restraint record cut short at the end of the file",
       first_lines(with_line(b, 1, "21 4 1 8 2 1 0 0 0 0 1 0 0 0 4 1"), 28) + "3 1 1 1 0 0 0 0.0\n"},
      {"line endings CR LF and a word", with_line(crlf, 20, "14 14 -2 x\r")},
  };
}

// One RunContext serves every read, so each case is read after the failures of all the cases
// before it.
TEST(SlabBrokenInput, EveryMalformedInputFailsWithALineOnTheListing) {
  RunContext ctx;
  for (const auto& c : broken_inputs()) {
    SlabRead r(ctx, c.text, 4);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_TRUE(has_diagnosis(r)) << c.name << "\n" << r.list;
  }
}

TEST(SlabBrokenInput, EveryShorterInputFails) {
  // The four-pile slab cut after each of its lines: nothing short of the whole file reads.
  RunContext ctx;
  const std::string b = fixture("fourpiles_2x2.dat");
  // k runs from 0 to n - 1. first_lines(b, 0) is the empty file, and the longest cut is every line
  // but the last, so the whole fixture is never read here.
  const std::size_t n = testutil::lines_of(b).size();
  for (std::size_t k = 0; k < n; ++k) {
    SlabRead r(ctx, first_lines(b, k), 4);
    EXPECT_FALSE(r.ok) << k << " lines";
    EXPECT_TRUE(has_diagnosis(r)) << k << " lines\n" << r.list;
  }
}

TEST(SlabBrokenInput, EveryValueReplacedByAWordFails) {
  RunContext ctx;
  const std::vector<std::string> lines = testutil::lines_of(fixture("fourpiles_2x2.dat"));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    for (std::size_t at = 0; at < l.size(); ++at) {
      // A value starts at a non-blank that is at position 0 or follows a blank. In "21 4 1" the
      // starts are 0, 3 and 5.
      if (l[at] == ' ' || (at > 0 && l[at - 1] != ' ')) continue;  // the start of each value
      // The value runs to the next blank or to the end of the line, so it is replaced whole: "21 4
      // 1" with its value at 3 replaced becomes "21 x 1".
      std::size_t end = l.find(' ', at);
      if (end == std::string::npos) end = l.size();
      std::vector<std::string> v = lines;
      v[i] = l.substr(0, at) + "x" + l.substr(end);
      SlabRead r(ctx, joined(v), 4);
      EXPECT_FALSE(r.ok) << "line " << i << ": " << v[i];
      EXPECT_TRUE(has_diagnosis(r)) << "line " << i << ": " << v[i];
    }
  }
}

TEST(SlabBrokenInput, ExtremeValuesInEveryPlaceEndInOrder) {
  // Each value of one record of every kind of the four-pile slab in turn replaced by an
  // extreme one: the reading either succeeds or fails with a diagnosis, and never reads or
  // writes outside an array.
  const std::vector<std::string> lines = testutil::lines_of(fixture("fourpiles_2x2.dat"));
  // Control, time, element 1, element 4, node 1, node 21, material, point load, pile point 1.
  const std::size_t records[] = {1, 2, 3, 6, 7, 27, 28, 29, 30};
  RunContext ctx;
  // The extremes are zero, minus one, both ends of a 32-bit int, a real near the top of the
  // doubles, and 22, one above the 21 nodes the control record's first value gives.
  const char* const extremes[] = {"0", "-1", "2147483647", "-2147483648", "1e300", "22"};
  // Both counts must end above zero. This shows the extremes include values the reader accepts and
  // values it refuses, rather than all of one kind.
  int failures = 0, successes = 0;
  for (std::size_t i : records) {
    const std::string& l = lines[i];
    for (std::size_t at = 0; at < l.size(); ++at) {
      if (l[at] == ' ' || (at > 0 && l[at - 1] != ' ')) continue;
      std::size_t end = l.find(' ', at);
      if (end == std::string::npos) end = l.size();
      for (const char* x : extremes) {
        std::vector<std::string> v = lines;
        v[i] = l.substr(0, at) + x + l.substr(end);
        SlabRead r(ctx, joined(v), 4);
        // A read that succeeds needs no diagnosis; only a failed one must leave a line on the
        // listing.
        if (r.ok) {
          ++successes;
        } else {
          ++failures;
          EXPECT_TRUE(has_diagnosis(r)) << "line " << i << ": " << v[i] << "\n" << r.list;
        }
      }
    }
  }
  EXPECT_GT(failures, 0);
  EXPECT_GT(successes, 0);
}

// Line endings of CR LF, and tabs in place of every blank, must both still read.
TEST(SlabBrokenInput, WellFormedVariantsStillRead) {
  const std::string b = fixture("fourpiles_2x2.dat");
  std::string crlf, tabs;
  for (char ch : b) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
    // The tab copy is built from the original characters, so its lines end in '\n' alone, without
    // the '\r' of the CR LF copy.
    tabs += ch == ' ' ? '\t' : ch;
  }
  for (const std::string& text : {crlf, tabs}) {
    // Each variant is read through the SlabRead constructor that takes no RunContext.
    SlabRead r(text, 4);
    EXPECT_TRUE(r.ok) << r.list;
  }
}

}  // namespace
