// The equivalent-stiffness file: the writers' fixed columns checked by hand, the read-back
// with its lumping of the springs, and the orderly failure on short or malformed files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/channels.hpp"
#include "capstiff/eqstiff.hpp"
#include "common/fixture_util.hpp"
#include "io/format.hpp"
#include "pheadk_fixture.hpp"
#include "report/common/print.hpp"
#include "core/status.hpp"

using namespace trelk::capstiff;
using trelk::testutil::lines_of;
using trelk::testutil::read_file;
using trelk::testutil::write_file;

namespace {

constexpr int kCh = trelk::model::fch::EQSTIFFFILE;
constexpr int kRt = trelk::model::fch::RUNTIMEFILE;

class EqStiff : public pheadktest::PileModel {
 protected:
  // Opens the file, writes the case line, the matrix title and the matrix rows (as the
  // load-case run and the cap analysis do), then the pile blocks.
  void write_eqfile(bool planar) {
    ctx->run.anlctl.model = planar ? 2 : 3;
    name_eqstiff("eq.txt");
    ASSERT_EQ(ctx->run.units.open(kCh, path("eq.txt"), trelk::io::Access::Write), 0);
    static const trelk::io::Format kCase("('LOAD CASE : ',I5)");
    static const trelk::io::Format kTitle("(5X,'* EQV. STIFFNESS MATRIX AT ORIGIN *')");
    trelk::io::write(ctx->run.units, kCh, kCase, 3);
    trelk::io::write(ctx->run.units, kCh, kTitle);
    const int nd = planar ? 3 : 6;
    for (int i = 1; i <= nd; ++i) {
      trelk::report::PRTBLANK(*ctx, kCh, 5);
      for (int j = 1; j <= nd; ++j) trelk::report::PRTREAL(*ctx, kCh, 19, 5, 1.0e6 * i + j);
      trelk::report::PRTEOL(*ctx, kCh);
    }
    if (planar) {
      EQSTIFFOUT2D(*ctx);
    } else {
      EQSTIFFOUT(*ctx);
    }
    ctx->run.units.close(kCh);
  }
  std::vector<std::string> eqlines() { return lines_of(read_file(path("eq.txt"))); }

  void open_runtime() { ASSERT_EQ(ctx->run.units.open(kRt, path("runtime.txt"), trelk::io::Access::Write), 0); }
  std::string runtime() {
    ctx->run.units.close(kRt);
    return read_file(path("runtime.txt"));
  }
};

// Planar, one pile of 10 increments: 1 + 1 + 3 lines, then 5 + 11 lines; the pile lines in
// the columns of the layout (expected texts worked out by hand from the field rules).
TEST_F(EqStiff, PlanarLayoutOfOnePileOfTenIncrements) {
  type(1, 10, 15.0, 1.0e6);
  pile(1, 1);
  A().EQKTOPC(1, 1) = -1234.5;
  A().EQKTOPC(1, 2) = 2.5e9;
  A().EQKTOPC(1, 3) = 1.5;
  for (int k = 0; k <= 10; ++k) {
    A().EQKALONG(1, k + 4, 1) = 1.5 * k;
    A().EQKALONG(1, k + 4, 2) = k == 3 ? 1.5e-9 : 100.0 + k;
  }
  write_eqfile(true);
  const auto L = eqlines();
  ASSERT_EQ(L.size(), 1u + 1 + 3 + 5 + 11);
  EXPECT_EQ(L[5], "* PILE GROUP *     1");
  EXPECT_EQ(L[6], "       * PILE TOP EQUIVALENT STIFFNESSES");
  EXPECT_EQ(L[7], "      -1234.50000   2.50000000E+09");
  EXPECT_EQ(L[8], "       * EQUIVALENT STIFFNESSES ALONG PILE");
  EXPECT_EQ(L[9], "            1.50000000");
  EXPECT_EQ(L[10], "            0.00000000       100.000000");
  EXPECT_EQ(L[11], "            1.50000000       101.000000");
  EXPECT_EQ(L[13], "            4.50000000   1.50000000E-09");
  EXPECT_EQ(L[20], "            15.0000000       110.000000");
  for (std::size_t i = 5; i < L.size(); ++i) EXPECT_LE(L[i].size(), 56u) << i;
}

TEST_F(EqStiff, SpatialLinesCarryThreeValuesWithinFiftySixColumns) {
  type(1, 2, 4.0, 1.0e6);
  pile(1, 1);
  A().EQKTOPC(1, 1) = 10.0;
  A().EQKTOPC(1, 2) = 20.0;
  A().EQKTOPC(1, 3) = 30.0;
  A().EQKTOPC(1, 4) = 2.0;
  for (int k = 0; k <= 2; ++k) {
    A().EQKALONG(1, k + 4, 1) = 2.0 * k;
    A().EQKALONG(1, k + 4, 2) = -7.0e12;
    A().EQKALONG(1, k + 4, 3) = 12345678.0;
  }
  write_eqfile(false);
  const auto L = eqlines();
  ASSERT_EQ(L.size(), 1u + 1 + 6 + 5 + 3);
  EXPECT_EQ(L[10], "       10.0000000       20.0000000       30.0000000");
  EXPECT_EQ(L[12], "            2.00000000");
  EXPECT_EQ(L[15], "            4.00000000  -7.00000000E+12       12345678.0");
  EXPECT_EQ(L[15].size(), 56u);
}

// Round trip of the planar file: head values back exactly, springs lumped by 0.5 h, h, ...,
// h, 0.5 h; a value in exponent form reads back like one in fixed form; a node value of 0
// gives a zero spring.
TEST_F(EqStiff, PlanarRoundTripLumpsTheSpringsByTributaryLength) {
  const double h = 1.5;
  type(1, 10, 15.0, 1.0e6);
  pile(1, 1);
  A().EQKTOPC(1, 1) = -1.25e200;  // a three-digit exponent: "-1.25000000+200"
  A().EQKTOPC(1, 2) = 2.5e9;
  A().EQKTOPC(1, 3) = h;
  const double v[11] = {800.0, 1.5e-9, 0.0, 3.25e11, 2.5e-45, 1e-60, 106.0, 107.0, 108.0, 109.0, 620.0};
  for (int k = 0; k <= 10; ++k) {
    A().EQKALONG(1, k + 4, 1) = h * k;
    A().EQKALONG(1, k + 4, 2) = v[k];
  }
  write_eqfile(true);
  A().EQKTOP3(1) = 77.0;  // not a planar value: left alone
  A().EQKNODE(1, 12) = 55.0;  // beyond n + 1: left alone
  int status = 0;
  EQSTIFFIN(*ctx, status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(ctx->run.units.is_open(kCh));
  EXPECT_EQ(A().EQKTOP1(1), -1.25e200);
  EXPECT_EQ(A().EQKTOP2(1), 2.5e9);
  EXPECT_EQ(A().EQKTOP3(1), 77.0);
  EXPECT_EQ(A().EQKNODE(1, 1), 800.0 * 0.75);
  EXPECT_EQ(A().EQKNODE(1, 11), 620.0 * 0.75);
  for (int j = 2; j <= 10; ++j) {
    if (j == 6) continue;
    EXPECT_DOUBLE_EQ(A().EQKNODE(1, j), v[j - 1] * h) << j;
  }
  EXPECT_EQ(A().EQKNODE(1, 3), 0.0);
  EXPECT_EQ(A().EQKNODE(1, 6), 0.0);  // below 1e-50 the column writer prints 0
  EXPECT_EQ(A().EQKNODE(1, 12), 55.0);
}

// Spatial model, two piles of different types: each block has its own n; the spring is
// the larger of the two lateral values.
TEST_F(EqStiff, SpatialRoundTripFollowsEachPilesOwnLength) {
  type(1, 3, 6.0, 1.0e6);
  type(2, 5, 5.0, 1.0e6);
  pile(1, 1);
  pile(2, 2);
  for (int p = 1; p <= 2; ++p) {
    const int n = ctx->tables.piletypes.PTNINC(p);
    const double h = ctx->tables.piletypes.PTINCLEN(p);
    A().EQKTOPC(p, 1) = 100.0 * p;
    A().EQKTOPC(p, 2) = 2.0e-10 * p;
    A().EQKTOPC(p, 3) = 3.0e13 * p;
    A().EQKTOPC(p, 4) = h;
    for (int k = 0; k <= n; ++k) {
      A().EQKALONG(p, k + 4, 1) = h * k;
      A().EQKALONG(p, k + 4, 2) = k % 2 == 0 ? 40.0 + k : 10.0;  // the first larger at even nodes
      A().EQKALONG(p, k + 4, 3) = k % 2 == 0 ? 5.0 : 60.0 + k;   // the second at odd ones
    }
  }
  write_eqfile(false);
  int status = 0;
  EQSTIFFIN(*ctx, status);
  ASSERT_EQ(status, 0);
  for (int p = 1; p <= 2; ++p) {
    const int n = ctx->tables.piletypes.PTNINC(p);
    const double h = ctx->tables.piletypes.PTINCLEN(p);
    EXPECT_EQ(A().EQKTOP1(p), 100.0 * p);
    EXPECT_EQ(A().EQKTOP2(p), 2.0e-10 * p);
    EXPECT_EQ(A().EQKTOP3(p), 3.0e13 * p);
    for (int k = 0; k <= n; ++k) {
      const double lateral = k % 2 == 0 ? 40.0 + k : 60.0 + k;
      const double w = (k == 0 || k == n) ? 0.5 * h : h;
      EXPECT_DOUBLE_EQ(A().EQKNODE(p, k + 1), lateral * w) << p << " node " << k;
    }
  }
}

// A file that ends early or holds a field that is not a number ends the read in order.
struct Broken {
  const char* what;
  int keep_lines;            // lines of the good file kept (-1: all)
  int bad_line;              // 1-based line to spoil (0: none)
  int bad_col;               // first column of the spoiled text
  const char* bad_text;
  const char* message_part;  // expected in the runtime message
  bool pile1_complete;       // pile 1 was read before the fault
};

class EqStiffBroken : public EqStiff, public ::testing::WithParamInterface<Broken> {};

TEST_P(EqStiffBroken, FailsWithTheFileErrorStatusAndKeepsWhatWasRead) {
  const Broken b = GetParam();
  type(1, 2, 4.0, 1.0e6);
  pile(1, 1);
  pile(2, 1);
  for (int p = 1; p <= 2; ++p) {
    A().EQKTOPC(p, 1) = 11.0 * p;
    A().EQKTOPC(p, 2) = 22.0 * p;
    A().EQKTOPC(p, 3) = 2.0;
    for (int k = 0; k <= 2; ++k) {
      A().EQKALONG(p, k + 4, 1) = 2.0 * k;
      A().EQKALONG(p, k + 4, 2) = 10.0 * p + k;
    }
  }
  write_eqfile(true);
  // Planar file: 5 lines before the piles, 8 lines per pile (pile 2 on lines 14 to 21).
  auto L = eqlines();
  ASSERT_EQ(L.size(), 21u);
  if (b.bad_line > 0) {
    std::string& s = L[static_cast<std::size_t>(b.bad_line - 1)];
    s.replace(static_cast<std::size_t>(b.bad_col - 1), std::string(b.bad_text).size(), b.bad_text);
  }
  if (b.keep_lines >= 0) L.resize(static_cast<std::size_t>(b.keep_lines));
  std::string text;
  for (const auto& l : L) text += l + "\n";
  write_file(path("eq.txt"), text);

  open_runtime();
  A().EQKTOP1(2) = -5.0;
  int status = 0;
  EQSTIFFIN(*ctx, status);
  EXPECT_EQ(status, trelk::kStatusFileError);
  EXPECT_FALSE(ctx->run.units.is_open(kCh));
  const std::string msg = runtime();
  EXPECT_NE(msg.find(path("eq.txt")), std::string::npos) << msg;
  EXPECT_NE(msg.find(b.message_part), std::string::npos) << msg;
  if (b.pile1_complete) {
    EXPECT_EQ(A().EQKTOP1(1), 11.0);
    EXPECT_EQ(A().EQKNODE(1, 2), 11.0 * 2.0);
    EXPECT_EQ(A().EQKNODE(1, 3), 12.0 * 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, EqStiffBroken,
    ::testing::Values(Broken{"case line only", 1, 0, 0, "", "ENDS BEFORE LINE 2", false},
                      Broken{"no pile blocks", 5, 0, 0, "", "ENDS BEFORE LINE 6", false},
                      Broken{"last node line missing", 20, 0, 0, "", "ENDS BEFORE LINE 21", true},
                      Broken{"letters in a spring", -1, 20, 30, "x1", "LINE 20", true},
                      Broken{"letters in a head value", -1, 16, 5, "abc", "LINE 16", true},
                      Broken{"two points in the spacing", -1, 10, 15, "1..", "LINE 10", false}),
    [](const ::testing::TestParamInfo<Broken>& i) {
      std::string s = i.param.what;
      for (char& c : s)
        if (c == ' ' || c == '.') c = '_';
      return s;
    });

TEST_F(EqStiff, MissingFileFailsInOrder) {
  type(1, 2, 4.0, 1.0e6);
  pile(1, 1);
  name_eqstiff("nowhere.txt");
  open_runtime();
  A().EQKNODE(1, 1) = 3.0;
  int status = 0;
  EQSTIFFIN(*ctx, status);
  EXPECT_EQ(status, trelk::kStatusFileError);
  EXPECT_NE(runtime().find("nowhere.txt"), std::string::npos);
  EXPECT_EQ(A().EQKNODE(1, 1), 3.0);
}

}  // namespace
