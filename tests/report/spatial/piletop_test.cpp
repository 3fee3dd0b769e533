#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "report/shared/channels.hpp"
#include "report/shared/envupdate.hpp"
#include "report/spatial/piletop.hpp"
#include "report/shared/pilerows.hpp"
#include "report_fixture.hpp"
#include "core/status.hpp"

using namespace trelk;
using namespace trelk::report;

namespace piletop_test {

using testutil::lines_of;

std::string fixture(const std::string& name) {
  return testutil::read_file(std::string(TRELK_SOURCE_DIR) + "/tests/report/spatial/fixtures/" + name);
}

std::vector<std::string> tail(const std::vector<std::string>& v, std::size_t n) {
  return std::vector<std::string>(v.end() - static_cast<long>(std::min(n, v.size())), v.end());
}

class PileTop : public testreport::ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {10}, ".txt"));
    ctx->run.filenames.records(17) = testutil::channel_path(dir_, 13, ".txt");
  }

  // Pile-head values in pile axes of two piles (the global rows carry the same values).
  void heads(double stress1 = 2501000.0, double stress2 = -3000.0) {
    const double ld[2][6] = {{0.5, -0.125, 2.5, 1.5, -0.25, 7.5}, {1.0, -0.25, 2.5, 1.5, -0.5, -7.5}};
    const double lf[2][6] = {{125000.0, -4500.0, 2250.0, 300000.0, -1250000.0, 800000.0},
                             {250000.0, -9000.0, 2250.0, -300000.0, -1250000.0, 900000.0}};
    auto& a = ctx->run.arrays;
    for (int p = 1; p <= 2; ++p) {
      for (int k = 1; k <= 6; ++k) {
        a.PHEADVAL1(p, k) = a.PHEADVAL2(p, k) = ld[p - 1][k - 1];
        a.PHEADVAL1(p, 6 + k) = a.PHEADVAL2(p, 6 + k) = lf[p - 1][k - 1];
      }
    }
    a.PHEADVAL2(1, 13) = stress1;
    a.PHEADVAL2(2, 13) = stress2;
  }

  // The scratch blocks of piles 1..n: heads from PHEADVAL, node extremes from tables[p].
  void write_scratch(int n, const std::vector<std::unique_ptr<NodeTable>>& tables, const std::vector<int>& inc,
                     const std::vector<double>& h) {
    ctx->run.units.close(kPileScratch);
    ASSERT_EQ(ctx->run.units.open(kPileScratch, ctx->run.filenames.records(17), io::Access::Write), 0);
    for (int p = 1; p <= n; ++p) {
      HeadRowValues v;
      HEADCOPY(ctx->run.arrays.PHEADVAL2, ctx->run.arrays.PHEADVAL1, p, v);
      PILEROWS(*ctx, p, 6, v);
      DEPTHTABLE(*ctx, p, inc[p - 1] + 4, 3, h[p - 1], *tables[p - 1]);
    }
    ctx->run.units.close(kPileScratch);
  }

  void two_piles() {
    std::vector<std::unique_ptr<NodeTable>> t;
    for (int p = 0; p < 2; ++p) t.push_back(std::make_unique<NodeTable>());
    write_scratch(2, t, {4, 4}, {12.0, 12.0});
  }

  // Three piles: quantity 2 with node minima -3, -7, -5 at depths 2, 5, 1 and maxima 4, 6,
  // 9 at depths 3, 8, 6.5; quantity 3 with the minimum -1 on every pile (tie) at depths 4,
  // 6, 0.5; quantity 12 with -2 on pile 3 at depth 2 and 4 on pile 2 at depth 1. Piles 1
  // and 2: 10 increments of 1 m, pile 3: 20 of 0.5 m.
  void three_piles() {
    std::vector<std::unique_ptr<NodeTable>> t;
    for (int p = 0; p < 3; ++p) t.push_back(std::make_unique<NodeTable>());
    auto set = [&](int p, double h, int q, double depth, double v) {
      (*t[p - 1])(static_cast<int>(depth / h + 0.5) + 4, q) = v;
    };
    set(1, 1.0, 2, 2.0, -3.0);
    set(1, 1.0, 2, 3.0, 4.0);
    set(2, 1.0, 2, 5.0, -7.0);
    set(2, 1.0, 2, 8.0, 6.0);
    set(3, 0.5, 2, 1.0, -5.0);
    set(3, 0.5, 2, 6.5, 9.0);
    set(1, 1.0, 3, 4.0, -1.0);
    set(2, 1.0, 3, 6.0, -1.0);
    set(3, 0.5, 3, 0.5, -1.0);
    set(2, 1.0, 12, 1.0, 4.0);
    set(3, 0.5, 12, 2.0, -2.0);
    write_scratch(3, t, {10, 10, 20}, {1.0, 1.0, 0.5});
    for (int q : {2, 3, 12}) flags(q) = 1;
  }

  ColFlags flags{};
};

// Golden pile-axes tables (displacements, reactions, and the stress table), US customary
// units with forces in kips; lines checked by hand against the templates.
TEST_F(PileTop, GoldenPileAxesUsKips) {
  units(1, 1);
  heads();
  two_piles();
  for (int q = 1; q <= 3; ++q) EXPECT_EQ(PILETOPTAB(*ctx, 2, q, 2, flags, 2), 0);
  const std::string want = fixture("piletop_local_us_kips.txt");
  EXPECT_EQ(text(kSummaryFile), want);
  EXPECT_EQ(text(kResultsFile), want);
  EXPECT_EQ(text(kSummaryScr), "");
}

// Print option 1: RESULTSFILE gets only the titles and headings of the pile-axes tables;
// print option 0: nothing.
TEST_F(PileTop, PrintOptionGatesResultsFile) {
  units(1, 1);
  heads();
  two_piles();
  for (int q = 1; q <= 2; ++q) PILETOPTAB(*ctx, 2, q, 2, flags, 1);
  three_piles();
  PILETOPTAB(*ctx, 3, 1, 3, flags, 1);
  PILETOPTAB(*ctx, 3, 2, 3, flags, 1);
  const std::vector<std::string> all = lines_of(fixture("piletop_local_us_kips.txt"));
  const std::vector<std::string> want = {all[0], all[1], all[2], all[7], all[8], all[9]};
  EXPECT_EQ(lines_of(text(kResultsFile)), want);

  ctx->run.units.close(kSummaryFile);
  ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {16}, ".txt"));
  for (int q = 1; q <= 2; ++q) PILETOPTAB(*ctx, 2, q, 3, flags, 0);
  PILETOPTAB(*ctx, 3, 1, 3, flags, 0);
  PILETOPTAB(*ctx, 3, 2, 3, flags, 0);
  EXPECT_EQ(text(kResultsFile), "");
}

// The reaction table reads no stress: changing it changes no line.
TEST_F(PileTop, ReactionTableIgnoresTheStress) {
  units(1, 1);
  heads(2501000.0, -3000.0);
  two_piles();
  PILETOPTAB(*ctx, 2, 2, 2, flags, 0);
  const std::string first = text(kSummaryFile);
  ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {18}, ".txt"));
  heads(-9.9e9, 7.7e9);
  two_piles();
  PILETOPTAB(*ctx, 2, 2, 2, flags, 0);
  EXPECT_EQ(text(kSummaryFile), first);
}

// Along-pile minima and maxima with their own piles and depths (SI, metres), checked by
// hand: Min -7 (pile 2, 5 m), -1 (tie: pile 1, 4 m), -2 (pile 3, 2 m); Max 9 (pile 3,
// 6.5 m), 0 (every pile at the head: pile 1, 0 m), 4 (pile 2, 1 m).
TEST_F(PileTop, AlongPileExtremesCarryTheirOwnDepths) {
  units(2, 0);
  three_piles();
  EXPECT_EQ(PILETOPTAB(*ctx, 3, 1, 3, flags, 2), 0);
  EXPECT_EQ(PILETOPTAB(*ctx, 3, 2, 3, flags, 2), 0);
  const std::vector<std::string> want = {
      "          Min.     -7.0000     -1.0000     -2.0000 ",
      "       Pile N.       2           1           3       ",
      "         x( M)      5.0000      4.0000      2.0000 ",
      "          Max.      9.0000      0.0000      4.0000 ",
      "       Pile N.       3           1           2       ",
      "         x( M)      6.5000      0.0000      1.0000 ",
  };
  const auto summary = lines_of(text(kSummaryFile));
  EXPECT_EQ(tail(summary, 6), want);
  const auto results = lines_of(text(kResultsFile));
  EXPECT_EQ(tail(results, 6), want);
  // The minimum table brings the headings (kind 4 to the summary, kind 3 to the
  // results), the maximum table none: both files hold only headings before the lines.
  EXPECT_GT(summary.size(), 6u);
  EXPECT_GT(results.size(), 6u);
}

// Every column flag off: the lines carry only their labels.
TEST_F(PileTop, NoSelectedQuantityLeavesLabelsOnly) {
  units(2, 0);
  three_piles();
  ColFlags none{};
  for (int q = 1; q <= 29; ++q) none(q) = 0;
  PILETOPTAB(*ctx, 3, 2, 3, none, 0);
  EXPECT_EQ(lines_of(text(kSummaryFile)),
            (std::vector<std::string>{"          Max. ", "       Pile N.   ", "         x( M) "}));
}

// No pile: the table's own columns at 0.0 and pile 1, depths 0.0 under the depth label.
TEST_F(PileTop, NoPileShowsZerosAndPileOne) {
  units(2, 0);
  two_piles();
  flags(2) = 1;
  PILETOPTAB(*ctx, 2, 3, 0, flags, 0);
  PILETOPTAB(*ctx, 3, 2, 0, flags, 0);
  EXPECT_EQ(lines_of(text(kSummaryFile)), (std::vector<std::string>{
                                              "       MINIMUM         0.0000 ",
                                              "       Pile N.          1",
                                              "       MAXIMUM         0.0000 ",
                                              "       Pile N.          1",
                                              "          Max.      0.0000 ",
                                              "       Pile N.       1       ",
                                              "         x( M)      0.0000 ",
                                          }));
}

// A scratch file that ends early, or holds a field that does not read, ends the table with
// the file-error status and a message, and no extreme lines are written.
TEST_F(PileTop, UnreadableScratchFailsWithFileError) {
  units(1, 0);
  heads();
  two_piles();
  EXPECT_EQ(PILETOPTAB(*ctx, 2, 1, 3, flags, 2), kStatusFileError);  // block 3 is missing
  EXPECT_EQ(ctx->state.reportwords.status, kStatusFileError);
  const auto summary = lines_of(text(kSummaryFile));
  EXPECT_EQ(summary.size(), 3u);  // title and heading only
  EXPECT_NE(testutil::read_file(testutil::channel_path(dir_, 10, ".txt")).find("FILE ERROR"), std::string::npos);
}

TEST_F(PileTop, GarbledFieldFailsWithFileError) {
  units(1, 0);
  heads();
  two_piles();
  std::string s = testutil::read_file(ctx->run.filenames.records(17));
  const std::size_t row3 = s.find('\n', s.find('\n') + 1) + 1;  // start of row 3 of pile 1
  s.replace(row3 + 20, 3, "abc");
  {
    std::FILE* f = std::fopen(ctx->run.filenames.records(17).c_str(), "w");
    std::fputs(s.c_str(), f);
    std::fclose(f);
  }
  EXPECT_EQ(PILETOPTAB(*ctx, 2, 2, 2, flags, 0), 0);  // row 4 still reads
  EXPECT_EQ(PILETOPTAB(*ctx, 2, 1, 2, flags, 0), kStatusFileError);
}

// Global axes: one row per pile in the summary (5X, I6, 5X, six values in 13 columns),
// the heading also in SUMMARYSCR (13 blanks and 10 blanks in place of the group texts).
TEST_F(PileTop, GlobalTablesWriteRowsPerPile) {
  units(1, 1);
  heads();
  two_piles();
  PILETOPTAB(*ctx, 1, 1, 2, flags, 2);
  const auto s = lines_of(text(kSummaryFile));
  ASSERT_EQ(s.size(), 11u);
  EXPECT_EQ(s[2], "");
  EXPECT_EQ(s[3], "      PILE GROUP   DISP. X,IN   DISP. Y,IN   DISP. Z,IN   ROT. X,RAD   ROT. Y,RAD   ROT. Z,RAD");
  EXPECT_EQ(s[4], "      **********  ***********  ***********  ***********  ***********  ***********  ***********");
  EXPECT_EQ(s[5],
            "          1            0.5000      -0.1250       2.5000       1.5000      -0.2500       7.5000 ");
  EXPECT_EQ(s[6],
            "          2            1.0000      -0.2500       2.5000       1.5000      -0.5000      -7.5000 ");
  EXPECT_EQ(lines_of(text(kSummaryScr)),
            (std::vector<std::string>{
                "                   DISP. X,IN   DISP. Y,IN   DISP. Z,IN   ROT. X,RAD   ROT. Y,RAD   ROT. Z,RAD",
                "                  ***********  ***********  ***********  ***********  ***********  ***********"}));
  // Print option 2: the extreme lines, not the title, heading or rows, also in the results.
  const auto r = lines_of(text(kResultsFile));
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0], s[7]);
  EXPECT_EQ(r[3], s[10]);
}


// ENVUPDATE: m = 0 touches nothing (also for k = 1); each extreme keeps its own depth.
TEST(EnvUpdate, NoQuantityTouchesNothing) {
  EnvLocs lmin, lmax;
  EnvVals v, mn, mx, d, dmin, dmax;
  for (int i = 1; i <= kEnvQuantities; ++i) {
    v(i) = 5.0;
    d(i) = 6.0;
    mn(i) = mx(i) = dmin(i) = dmax(i) = 1.0;
    lmin(i) = lmax(i) = 9;
  }
  ENVUPDATE(1, 0, lmin, lmax, v, mn, mx, d, dmin, dmax);
  EXPECT_EQ(mn(1), 1.0);
  EXPECT_EQ(dmax(29), 1.0);
  EXPECT_EQ(lmin(1), 9);
}

TEST(EnvUpdate, EachExtremeKeepsItsOwnDepth) {
  EnvLocs lmin, lmax;
  EnvVals v, mn, mx, d, dmin, dmax;
  const double val[] = {2.0, -1.0, 8.0, -1.0, 8.0};
  const double dep[] = {0.5, 1.5, 2.5, 3.5, 4.5};
  for (int k = 1; k <= 5; ++k) {
    v(1) = val[k - 1];
    d(1) = dep[k - 1];
    ENVUPDATE(k, 1, lmin, lmax, v, mn, mx, d, dmin, dmax);
  }
  EXPECT_EQ(mn(1), -1.0);
  EXPECT_EQ(lmin(1), 2);
  EXPECT_EQ(dmin(1), 1.5);
  EXPECT_EQ(mx(1), 8.0);
  EXPECT_EQ(lmax(1), 3);
  EXPECT_EQ(dmax(1), 2.5);
}

}  // namespace piletop_test
