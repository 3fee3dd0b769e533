#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

#include "io/listread.hpp"
#include "io/units.hpp"
#include "tmpdir.hpp"

using namespace trelk::io;
using trelk::testing_io::spit;
using trelk::testing_io::TempDir;

namespace {

// Channel 15 of u open for reading on a file of t that holds text.
void open_on(TempDir& t, Units& u, const std::string& text) {
  const std::string p = t.path("in.dat");
  spit(p, text);
  ASSERT_EQ(u.open(15, p, Access::Read), 0);
}

// A record to read: 'i' for an integer target, 'r' for a real one; all start at -1.
struct Rec {
  std::string kinds;
  std::vector<double> want;  // expected values after the read (-1: left unchanged)
};

struct ReadCase {
  const char* name;
  std::string text;
  std::vector<Rec> recs;
};

void run_case(const ReadCase& c) {
  TempDir t;
  Units u;
  ASSERT_NO_FATAL_FAILURE(open_on(t, u, c.text));
  ListReader r(u, 15);
  for (std::size_t k = 0; k < c.recs.size(); ++k) {
    const Rec& rec = c.recs[k];
    std::vector<int> iv(rec.kinds.size(), -1);
    std::vector<double> dv(rec.kinds.size(), -1.0);
    std::vector<Target> tg;
    for (std::size_t j = 0; j < rec.kinds.size(); ++j) {
      if (rec.kinds[j] == 'i') {
        tg.emplace_back(&iv[j]);
      } else {
        tg.emplace_back(&dv[j]);
      }
    }
    ReadError err;
    ASSERT_TRUE(r.read(tg, err)) << c.name << " record " << k << ": line " << err.line << " " << err.what;
    for (std::size_t j = 0; j < rec.kinds.size(); ++j) {
      const double got = rec.kinds[j] == 'i' ? iv[j] : dv[j];
      EXPECT_EQ(got, rec.want[j]) << c.name << " record " << k << " value " << j;
    }
  }
}

}  // namespace

TEST(ListReader, FreeFormatRules) {
  const std::vector<ReadCase> cases = {
      {"blanks and commas", "1 2,3 , 4\n", {{"iiii", {1, 2, 3, 4}}}},
      {"tabs and CRLF", "1\t2.5\r\n7\r\n", {{"ir", {1, 2.5}}, {"i", {7}}}},
      {"continues over lines", "1 2\n\n3\n4 5\n", {{"iii", {1, 2, 3}}, {"ii", {4, 5}}}},
      {"surplus values ignored", "1 2 3 4\n5\n", {{"ii", {1, 2}}, {"i", {5}}}},
      {"slash ends early", "1 / 9 9\n2 3\n", {{"iii", {1, -1, -1}}, {"ii", {2, 3}}}},
      {"slash glued to a value", "1,2/\n3\n", {{"iii", {1, 2, -1}}, {"i", {3}}}},
      {"slash on a later line", "1\n/\n3\n", {{"iii", {1, -1, -1}}, {"i", {3}}}},
      {"repeat count", "3*2.5 1\n", {{"rrri", {2.5, 2.5, 2.5, 1}}}},
      {"repeat over kinds", "2*4\n", {{"ir", {4, 4}}}},
      {"repeat beyond the record", "5*1\n2\n", {{"ii", {1, 1}}, {"i", {2}}}},
      {"null values", "1,,3\n,5\n", {{"iii", {1, -1, 3}}, {"ii", {-1, 5}}}},
      {"null repeat", "2* 7\n", {{"iii", {-1, -1, 7}}}},
      {"comma at line end then more", "1,\n,3\n", {{"iii", {1, -1, 3}}}},
      {"reals", "1 -2. .5 +3.25E2 1e-3 2.5D+1 -4d0 6E0\n",
       {{"rrrrrrrr", {1, -2, 0.5, 325, 0.001, 25, -4, 6}}}},
      {"signed integers", "+12 -7 0\n", {{"iii", {12, -7, 0}}}},
      {"empty record skips a line", "9 9\n1\n", {{"", {}}, {"i", {1}}}},
  };
  for (const ReadCase& c : cases) run_case(c);
}

TEST(ListReader, ErrorsNameTheLine) {
  struct Bad {
    const char* name;
    std::string text;
    std::string kinds;
    long line;
    std::string text_of_line;
  };
  const std::vector<Bad> cases = {
      {"real for an integer", "1 2\n3.0\n", "iii", 2, "3.0"},
      {"exponent for an integer", "1E2\n", "i", 1, "1E2"},
      {"not a number", "1 2\n\n  ab 4\n", "iii", 3, "  ab 4"},
      {"two points", "1.2.3\n", "r", 1, "1.2.3"},
      {"bare sign", "- 1\n", "r", 1, "- 1"},
      {"exponent without digits", "1.0E\n", "r", 1, "1.0E"},
      {"integer too large", "3000000000\n", "i", 1, "3000000000"},
      {"real out of range", "1E999\n", "r", 1, "1E999"},
      {"zero repeat", "0*5\n", "i", 1, "0*5"},
      {"bad repeat", "x*5\n", "i", 1, "x*5"},
      {"missing value after count", "*5\n", "i", 1, "*5"},
      {"quoted text", "'abc'\n", "i", 1, "'abc'"},
      {"end of file inside a record", "1 2\n", "iii", 0, ""},
      {"end of file before a record", "", "i", 0, ""},
  };
  for (const Bad& c : cases) {
    TempDir t;
    Units u;
    ASSERT_NO_FATAL_FAILURE(open_on(t, u, c.text));
    ListReader r(u, 15);
    std::vector<int> iv(c.kinds.size(), -1);
    std::vector<double> dv(c.kinds.size(), -1.0);
    std::vector<Target> tg;
    for (std::size_t j = 0; j < c.kinds.size(); ++j) {
      if (c.kinds[j] == 'i') {
        tg.emplace_back(&iv[j]);
      } else {
        tg.emplace_back(&dv[j]);
      }
    }
    ReadError err;
    EXPECT_FALSE(r.read(tg, err)) << c.name;
    EXPECT_EQ(err.line, c.line) << c.name;
    EXPECT_EQ(err.text, c.text_of_line) << c.name;
    EXPECT_FALSE(err.what.empty()) << c.name;
  }
}

TEST(ListReader, InitializerListAndLineNumbers) {
  TempDir t;
  Units u;
  ASSERT_NO_FATAL_FAILURE(open_on(t, u, "TITLE\n  1, 2.5\n"));
  ListReader r(u, 15);
  std::string title;
  ReadError err;
  ASSERT_TRUE(r.read_text(title, 8, err));
  EXPECT_EQ(title, "TITLE   ");
  int a = 0;
  double b = 0;
  ASSERT_TRUE(r.read({&a, &b}, err));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2.5);
  EXPECT_EQ(r.line_number(), 2);
  EXPECT_FALSE(r.read_text(title, 4, err));
  EXPECT_EQ(title, "    ");
}

TEST(ListReader, FixedWidthText) {
  EXPECT_EQ(fixed_width("abc", 5), "abc  ");
  EXPECT_EQ(fixed_width("abcdef", 3), "abc");
  EXPECT_EQ(fixed_width("", 2), "  ");
  EXPECT_EQ(fixed_width(std::string(300, 'x'), 256), std::string(256, 'x'));
}

// Every line on which values stand after the last value of a record is reported, with
// the values left over as written; a note (text that is not a number), a slash or a
// trailing comma after the record is not a value. Records running over lines report
// only their last line.
TEST(ListReader, ValuesAfterTheEndOfARecordAreReportedByLine) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::size_t> sizes;  // values per record, read in turn (all reals)
    std::vector<std::pair<long, std::string>> want;
  };
  const std::vector<Case> cases = {
      {"exact records", "1 2\n3\n", {2, 1}, {}},
      {"one value too many", "1 2 5000.\n3\n", {2, 1}, {{1, "5000."}}},
      {"shifted point over two lines", "1 2 3 9\n4 5 6\n", {6}, {{2, "6"}}},
      {"note after the values", "1 2   ! two values\n", {2}, {}},
      {"word note", "1 2 cap length\n", {2}, {}},
      {"values then a note", "1 2 3 4 ! note\n", {2}, {{1, "3 4"}}},
      {"slash after the record", "1 2 / 7\n", {2}, {}},
      {"trailing comma", "1,2,\n", {2}, {}},
      {"commas before a surplus value", "1,2,,7\n", {2}, {{1, "7"}}},
      {"repeat past the record", "3*0 1\n", {2}, {{1, "1*0 1"}}},
      {"null repeat past the record", "1 3*\n", {2}, {{1, "2*"}}},
      {"line of a record of no values", "4 4\n1\n", {0, 1}, {{1, "4 4"}}},
      {"many values cut", "0 1 2 3 4 5 6 7 8 9 10\n", {1},
       {{1, "1 2 3 4 5 6 7 8 ..."}}},
      {"two records each too long", "1 2\n3 4\n", {1, 1}, {{1, "2"}, {2, "4"}}},
  };
  for (const Case& c : cases) {
    TempDir t;
    Units u;
    ASSERT_NO_FATAL_FAILURE(open_on(t, u, c.text));
    ListReader r(u, 15);
    std::vector<std::pair<long, std::string>> got;
    r.on_surplus([&got](long line, const std::string& values) { got.emplace_back(line, values); });
    for (std::size_t n : c.sizes) {
      std::vector<double> v(n, 0.0);
      std::vector<Target> tg;
      for (double& x : v) tg.emplace_back(&x);
      ReadError err;
      ASSERT_TRUE(r.read(tg, err)) << c.name << ": " << err.what;
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
}

// The line of each value of the record read last, for messages about one value.
TEST(ListReader, EachValueKnowsItsLine) {
  TempDir t;
  Units u;
  ASSERT_NO_FATAL_FAILURE(open_on(t, u, "1 2\n\n3,\n,5 /\n"));
  ListReader r(u, 15);
  std::vector<double> v(6, -1.0);
  std::vector<Target> tg;
  for (double& x : v) tg.emplace_back(&x);
  ReadError err;
  ASSERT_TRUE(r.read(tg, err)) << err.what;
  // 1 and 2 on line 1, 3 on line 3, a null value and 5 on line 4; the sixth, left by the
  // slash, on the record's last line.
  const long want[] = {1, 1, 3, 4, 4, 4};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(r.value_line(i), want[i]) << i;
  EXPECT_EQ(r.value_line_text(2), "3,");
  EXPECT_EQ(r.value_line_text(4), ",5 /");
}

namespace {

// The variable that makes the memory test measure (set in the process it starts for
// that), and the exit code of a measurement that ran and held.
constexpr const char* kAloneVariable = "TRELK_LISTREAD_ALONE";
constexpr int kMeasuredAlone = 42;

long peak_rss_kib() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

}  // namespace

// A record that runs over two million empty lines (2 MB of them): the reader keeps the
// lines its values stand on and its last line, not every line it skipped, whose records
// once took some 80 MB. The values still know their lines. The peak memory is measured in
// a process of its own (this test program started again for this test alone): in a
// process whose earlier tests peaked higher, a reader that grew by 80 MB might not raise
// the peak at all.
TEST(ListReader, EmptyLinesInsideARecordCostNoMemory) {
  if (const char* alone = std::getenv(kAloneVariable); alone != nullptr && std::string(alone) == "1") {
    {
      constexpr long kEmpty = 2L * 1024 * 1024;
      TempDir t;
      Units u;
      {
        std::string text = "1\n";
        text.append(static_cast<std::size_t>(kEmpty), '\n');
        text += "2\n";
        text.append(static_cast<std::size_t>(kEmpty), '\n');
        text += "3 /\n";
        open_on(t, u, text);
      }
      ListReader r(u, 15);
      int a = 0, b = 0, c = 0, d = -1;
      ReadError err;
      const long before = peak_rss_kib();
      const bool read = r.read({&a, &b, &c, &d}, err);
      const long grown = peak_rss_kib() - before;
      EXPECT_TRUE(read) << err.what;
      EXPECT_EQ(a, 1);
      EXPECT_EQ(b, 2);
      EXPECT_EQ(c, 3);
      EXPECT_EQ(d, -1);  // left by the slash
      EXPECT_EQ(r.value_line(0), 1);
      EXPECT_EQ(r.value_line(1), kEmpty + 2);
      EXPECT_EQ(r.value_line(2), 2 * kEmpty + 3);
      EXPECT_EQ(r.value_line(3), 2 * kEmpty + 3);
      EXPECT_EQ(r.value_line_text(1), "2");
      EXPECT_EQ(r.value_line_text(3), "3 /");
      EXPECT_LT(grown, 16L * 1024) << "the reading grew the peak memory by " << grown << " KiB";
    }
    // The process ends here, its temporary folder removed: the exit code says that the
    // measurement ran and held.
    std::fflush(stdout);
    std::_Exit(::testing::Test::HasFailure() ? 1 : kMeasuredAlone);
  }
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv(kAloneVariable, "1", 1);
    ::execl("/proc/self/exe", "/proc/self/exe", "--gtest_filter=ListReader.EmptyLinesInsideARecordCostNoMemory",
            static_cast<char*>(nullptr));
    _exit(127);
  }
  int ws = 0;
  ASSERT_EQ(::waitpid(pid, &ws, 0), pid);
  ASSERT_TRUE(WIFEXITED(ws)) << "the measuring process ended by a signal";
  EXPECT_EQ(WEXITSTATUS(ws), kMeasuredAlone) << "the measuring process failed (1) or did not measure";
}

// A read that fails (an I/O error of the device: the unmapped start of the process's
// memory file) is not the end of the file: the error says so, for records and for text.
TEST(ListReader, ReadErrorIsNotTheEndOfTheFile) {
  for (bool text : {false, true}) {
    Units u;
    if (u.open(15, "/proc/self/mem", Access::Read) != 0) GTEST_SKIP() << "no memory file here";
    ListReader r(u, 15);
    ReadError err;
    int v = 0;
    std::string line;
    EXPECT_FALSE(text ? r.read_text(line, 80, err) : r.read({&v}, err));
    EXPECT_TRUE(err.read_failed) << err.what;
    EXPECT_EQ(err.what, "the file cannot be read");
  }
  // The end of a file that reads well is the end, as before.
  TempDir t;
  Units u;
  ASSERT_NO_FATAL_FAILURE(open_on(t, u, "1\n"));
  ListReader r(u, 15);
  ReadError err;
  int v = 0, w = 0;
  EXPECT_FALSE(r.read({&v, &w}, err));
  EXPECT_FALSE(err.read_failed);
  EXPECT_EQ(err.what, "end of file inside a record");
}
