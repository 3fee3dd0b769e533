#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "io/format.hpp"
#include "report/common/print.hpp"

using namespace trelk;
using namespace trelk::report;

namespace {

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testutil::make_temp_dir("trelk_print_");
    ASSERT_FALSE(dir_.empty());
    ASSERT_EQ(ctx_.run.units.open(16, dir_ + "/out.txt", io::Access::Write), 0);
  }
  void TearDown() override {
    ctx_.run.units.close_all();
    testutil::remove_dir(dir_);
  }
  std::string text() {
    ctx_.run.units.close(16);
    return testutil::read_file(dir_ + "/out.txt");
  }
  RunContext ctx_;
  std::string dir_;
};

struct RealCase {
  double x;
  const char* want;
};

}  // namespace

// w = 12, d = 4: 0 and tiny values as fixed zero, fixed form with d-h decimals between
// the bounds, scientific form outside them.
TEST_F(PrintTest, RealFormsByMagnitude) {
  const std::vector<RealCase> cases = {
      {0.0, "      0.0000"},
      {-0.0, "      0.0000"},
      {1e-60, "      0.0000"},
      {-1e-51, "      0.0000"},
      {123.456, "      123.46"},
      {0.5, "      0.5000"},
      {0.05, "    0.050000"},
      {0.005, "  5.0000E-03"},
      {12345.678, "  1.2346E+04"},
      {-0.0005, " -5.0000E-04"},
      {1e200, "  1.0000+200"},
      {-1e-45, " -1.0000E-45"},
      {1.0, "      1.0000"},
      {9.99996, "     10.0000"},  // the form is chosen before rounding
      {-9999.5, "     -9999.5"},
      {0.1, "    0.100000"},
      {1000.0, "      1000.0"},
      {9999.0, "      9999.0"},
      {10000.0, "  1.0000E+04"},
      {0.001, "  1.0000E-03"},
  };
  for (const RealCase& c : cases) EXPECT_EQ(real_field(12, 4, c.x, 1 - 4), c.want) << c.x;
  // The bounds are single-precision powers of ten: for d = 2, 10^-1 is 0.10000000149011612,
  // so 0.1000000001 takes the scientific form, and 0.10000001 the fixed form
  // (log10 truncated towards zero gives h = 0: d decimals).
  EXPECT_EQ(real_field(10, 2, 0.1000000001, 1 - 2), "  1.00E-01");
  EXPECT_EQ(real_field(10, 2, 0.10000001, 1 - 2), "      0.10");
  // A value that fills its field, one too wide, and no room for the leading zero.
  EXPECT_EQ(real_field(6, 4, 123.456, 1 - 4), "123.46");
  EXPECT_EQ(real_field(5, 4, 123.456, 1 - 4), "*****");
  EXPECT_EQ(real_field(5, 4, 0.5, 1 - 4), ".5000");
}

TEST_F(PrintTest, ChannelHelpersBuildOneLine) {
  PRTREAL(ctx_, 16, 12, 4, 0.005);
  PRTINT(ctx_, 16, 5, -42);
  PRTBLANK(ctx_, 16, 3);
  PRTBLANK(ctx_, 16, 0);
  PRTBLANK(ctx_, 16, -2);
  PRTSTR10(ctx_, 16, "ABC");
  PRTSTR6(ctx_, 16, "ABCDEFGH");
  PRTSTR1(ctx_, 16, "XY");
  PRTSTR2(ctx_, 16, "Q");
  PRTSTR3(ctx_, 16, "KIPS");
  PRTCHARS(ctx_, 16, "  lead and trail   " + std::string(237, ' '));
  PRTCHARS(ctx_, 16, std::string(256, ' '));
  PRTEOL(ctx_, 16);
  PRTEOL(ctx_, 16);  // no unfinished line: a line holding one blank
  PRTINT(ctx_, 16, 2, 123);
  PRTSTR256(ctx_, 16, "Z");
  PRTEOL(ctx_, 16);
  const std::string want = "  5.0000E-03  -42    ABC         ABCDEF XQ KIP  lead and trail \n \n** Z" +
                           std::string(255, ' ') + "  \n";
  EXPECT_EQ(text(), want);
}

// Fields wider than any report uses still take exactly w columns.
TEST_F(PrintTest, WideFieldsKeepTheirWidth) {
  PRTINT(ctx_, 16, 300, -7);
  PRTREAL(ctx_, 16, 300, 4, 0.5);
  PRTEOL(ctx_, 16);
  EXPECT_EQ(text(), std::string(298, ' ') + "-7" + std::string(294, ' ') + "0.5000 \n");
}

TEST_F(PrintTest, HelpersAndFormattedWritesShareTheLine) {
  static const io::Format head("(5X,'PILE',I3,\\)");
  static const io::Format tail("(2X,'END')");
  io::write(ctx_.run.units, 16, head, 7);
  PRTREAL(ctx_, 16, 10, 3, 2.5);
  io::write(ctx_.run.units, 16, tail);
  PRTSTR3(ctx_, 16, "ABC");
  PRTEOL(ctx_, 16);
  EXPECT_EQ(text(), "     PILE  7     2.500  END\nABC \n");
}

TEST_F(PrintTest, UnopenedChannelWritesNothing) {
  PRTREAL(ctx_, 40, 12, 4, 1.0);
  PRTEOL(ctx_, 40);
  EXPECT_FALSE(ctx_.run.units.is_open(40));
  EXPECT_EQ(text(), "");
}

TEST(PrintBuffer, BufferFormsAdvanceThePosition) {
  std::string buf(20, '.');
  int p = 10;
  FMTBLANK(buf, 3, p);
  EXPECT_EQ(p, 13);
  EXPECT_EQ(buf, "..........   .......");
  FMTBLANK(buf, 0, p);
  FMTBLANK(buf, -4, p);  // a negative count neither writes nor moves back
  EXPECT_EQ(p, 13);
  FMTSTR(buf, "AB", 4, p);
  EXPECT_EQ(p, 17);
  EXPECT_EQ(buf, "..........   AB  ...");
  // FMTREAL's small-value bound is 10^(3-d): for d = 4, 0.05 is already scientific.
  std::string b2;
  int q = 0;
  FMTREAL(b2, 12, 4, 0.05, q);
  FMTREAL(b2, 12, 4, 0.5, q);
  FMTREAL(b2, 12, 4, 123.456, q);
  EXPECT_EQ(q, 36);
  EXPECT_EQ(b2, "  5.0000E-02      0.5000      123.46");
  FMTREAL(b2, 12, 4, 0.1, q);  // 0.1 <= 10^-1 (single precision 0.10000000149): scientific
  EXPECT_EQ(b2.substr(36), "  1.0000E-01");
}

// A value that fits Fw.d keeps the fixed form; one that does not (after rounding) takes
// Ew.(w-7), whose mantissa 0.ddddd and exponent hold any double in w >= 8 characters.
TEST(FixedOrExp, FixedWhereItFitsTheExponentFormBeyond) {
  struct Case {
    int w, d;
    double x;
    const char* field;
  };
  const Case cases[] = {
      {12, 5, 1.5, "     1.50000"},
      {12, 5, 123456.12345, "123456.12345"},
      {12, 5, -12345.5, "-12345.50000"},
      {12, 5, -123456.5, "-0.12346E+06"},
      {12, 5, 999999.999999, " 0.10000E+07"},
      {12, 5, 5e11, " 0.50000E+12"},
      {12, 5, -7.8935e20, "-0.78935E+21"},
      {12, 5, -1.0e200, "-0.10000+201"},
      {10, 2, 1.0e9, " 0.100E+10"},
      {6, 2, 1.0e9, "******"},
      {12, 5, std::numeric_limits<double>::infinity(), "    Infinity"},
      {12, 5, -std::numeric_limits<double>::infinity(), "   -Infinity"},
      {12, 5, std::numeric_limits<double>::quiet_NaN(), "         NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(fixed_or_exp(c.w, c.d, c.x), c.field) << c.x;
  EXPECT_EQ(fixed_or_exp(0, 5, 1.0), "");
}
