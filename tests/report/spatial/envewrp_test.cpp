#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/status.hpp"
#include "io/fieldread.hpp"
#include "report/shared/channels.hpp"
#include "report/spatial/envewrp.hpp"
#include "report_fixture.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
using namespace trelk::report;

namespace {

using testutil::lines_of;

bool contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

std::vector<std::string> tail(const std::vector<std::string>& v, std::size_t n) {
  return std::vector<std::string>(v.end() - static_cast<long>(std::min(n, v.size())), v.end());
}

class Envewrp : public testreport::ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {10, 19}, ".txt"));
    ctx->run.filenames.records(17) = testutil::channel_path(dir_, 13, ".txt");
    ctx->run.units.close(13);  // the report opens it itself by its name
    ctx->run.ompctl.THRLIMIT = 0;
    ctx->run.anlctl.axvarflag = 1;
    ctx->state.casecount.caseno = 1;
    ctx->state.casecount.combno = 0;
    for (int q = 1; q <= 25; ++q) edit_input(*ctx).caseset.lcase(1).resultsel(q) = 1;
  }

  // n piles of type 1 (inc increments of h); node values from f(pile, node, quantity),
  // no hinge marks unless set afterwards.
  void build(int n, int inc, double h, const std::function<double(int, int, int)>& f) {
    auto& a = ctx->run.arrays;
    ctx->run.numconst.npiles = n;
    ctx->tables.piletypes.PTNINC(1) = inc;
    ctx->tables.piletypes.PTINCLEN(1) = h;
    for (int i = 1; i <= n; ++i) {
      a.PILEPROP(i) = 1;
      a.PILELSUSER(i) = 0;
      for (int k = 1; k <= 13; ++k) {
        a.PHEADVAL2(i, k) = f(i, -1, k);
        a.PHEADVAL1(i, k) = f(i, -2, k);
      }
      for (int s = 1; s <= model::kNodeSlots; ++s)
        for (int q = 1; q <= 29; ++q) a.NODERES(i, s, q) = 0.0;
      for (int k = 0; k <= inc; ++k)
        for (int q = 1; q <= 27; ++q) a.NODERES(i, k + 4, q) = f(i, k, q);
    }
  }
  void simple(int n = 2, int inc = 4, double h = 12.0) {
    build(n, inc, h, [](int i, int k, int q) { return (k < 0 ? 10.0 : 1.0) * (q + 0.25 * k) * (i % 2 ? 1 : -1); });
  }
  void mark(int pile, int node, int q) { ctx->run.arrays.NODERES(pile, node + 4, q) = 1.0; }
};

const std::vector<std::string> kHingeHeadFt = {
    "", "       * FORMATION OF PLASTIC HINGES IN PILES *   ", "", "        PILE     DIR          DEPTH  (FT)         "};

// US customary units: the hinge table closes both files with the z rows of every pile
// before the y rows, depths in feet (nodes of 12 in).
TEST_F(Envewrp, HingeTableUsCustomary) {
  units(1, 1);
  simple(3);
  mark(1, 1, 28);
  mark(1, 2, 28);  // same hinge as node 1
  mark(2, 4, 29);
  mark(3, 0, 28);
  ctx->state.reportwords.PRINTOPT = 2;
  ENVEWRP(*ctx);
  EXPECT_EQ(ctx->state.reportwords.status, 0);
  std::vector<std::string> want = kHingeHeadFt;
  want.push_back("          1     Z-DIR            1.0000 ");
  want.push_back("          3     Z-DIR            0.0000 ");
  want.push_back("          2     Y-DIR            4.0000 ");
  EXPECT_EQ(tail(lines_of(text(kSummaryFile)), 7), want);
  EXPECT_EQ(tail(lines_of(text(kResultsFile)), 7), want);
  EXPECT_EQ(ctx->run.arrays.HINGENUM2D(1), 1);
  EXPECT_EQ(ctx->run.arrays.HINGENUM(2), 1);
}

// SI and consistent units say "(M)"; print options 0 and 1 put the heading of the effects
// along the piles and the hinge table on the summary only.
struct UnitCase {
  int unitsys, printopt;
};
class EnvewrpUnits : public Envewrp, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(EnvewrpUnits, HingeHeadingAndPrintOption) {
  const UnitCase c = GetParam();
  units(c.unitsys, 0);
  simple(2, 4, 0.5);
  mark(2, 3, 29);
  ctx->state.reportwords.PRINTOPT = c.printopt;
  ENVEWRP(*ctx);
  const std::vector<std::string> want = {"", "       * FORMATION OF PLASTIC HINGES IN PILES *   ", "",
                                         "        PILE     DIR          DEPTH  (M)          ",
                                         // node 3 of 0.5: 1.5 m in SI, 1.5 / 12 in consistent units
                                         c.unitsys == 2 ? "          2     Y-DIR            1.5000 "
                                                        : "          2     Y-DIR            0.1250 "};
  const std::string sum = text(kSummaryFile), res = text(kResultsFile);
  EXPECT_EQ(tail(lines_of(sum), 5), want);
  EXPECT_TRUE(contains(sum, "\n       * EFFECTS FOR LATERALLY LOADED PILE *   \n"));
  const bool along = c.printopt > 1;
  EXPECT_EQ(contains(res, "* EFFECTS FOR LATERALLY LOADED PILE *"), along);
  EXPECT_EQ(contains(res, "FORMATION OF PLASTIC HINGES"), along);
  EXPECT_EQ(contains(res, "Min."), along);
  EXPECT_EQ(contains(res, "* PILE TOP DISPLACEMENTS, LOCAL *"), c.printopt >= 1);
  if (along) { EXPECT_EQ(tail(lines_of(res), 5), want); }
}

INSTANTIATE_TEST_SUITE_P(Units, EnvewrpUnits,
                         ::testing::Values(UnitCase{2, 0}, UnitCase{3, 1}, UnitCase{2, 2}, UnitCase{3, 2}));

// No hinge: neither hinge heading nor rows, the pile-top tables still.
TEST_F(Envewrp, NoHingeNoHingeTable) {
  units(2, 0);
  simple();
  ctx->state.reportwords.PRINTOPT = 2;
  ENVEWRP(*ctx);
  for (const std::string& t : {text(kSummaryFile), text(kResultsFile)}) {
    EXPECT_FALSE(contains(t, "PLASTIC HINGES"));
    // no hinge row (the column headings say "   Z-DIR  " too)
    EXPECT_FALSE(std::regex_search(t, std::regex("\n {5} {0,5}[0-9]+ {5}[YZ]-DIR {5}")));
    EXPECT_TRUE(contains(t, "* PILE TOP REACTIONS, LOCAL *"));
    EXPECT_TRUE(contains(t, "          Max."));
  }
}

// The pile block in RESULTTABLES, by hand: the headings, the head values as stored in 15
// columns with 8 digits, and the column-flag record; a pile with a user load-settlement
// curve drops quantities 1, 5 to 8 and 18 (and, for a load case, 24 and 25).
TEST_F(Envewrp, ResultTablesBlockAndUserCurvePile) {
  units(1, 1);
  build(2, 1, 12.0, [](int i, int k, int q) { return k == -1 ? (q == 13 ? 2.5 : 0.5 * i) : 0.0; });
  ctx->run.arrays.PILELSUSER(2) = 4;
  ctx->state.reportwords.PRINTOPT = 0;
  ENVEWRP(*ctx);
  const auto t = lines_of(text(kResultTables));
  ASSERT_GE(t.size(), 17u);
  EXPECT_EQ(t[0], "      * COMPUTATION ON INDIVIDUAL PILE *");
  EXPECT_EQ(t[1], "      * PILE GROUP *     1");
  EXPECT_EQ(t[2], "      * PILE TOP DISP. AND REACT. GLOBAL");
  std::string rec = "     ";
  for (int k = 0; k < 6; ++k) rec += "     0.50000000  ";
  rec += "     ";
  for (int k = 0; k < 6; ++k) rec += "     0.50000000  ";
  rec += "     2.50000000 ";
  EXPECT_EQ(t[3], rec);
  EXPECT_EQ(t[4], "      * PILE TOP DISP. AND REACT. LOCAL");
  EXPECT_EQ(t[6], "      * EFFECTS FOR LATERALLY LOADED PILE *");
  //            29 | q1 ..                                   q18                                    q24  q25
  EXPECT_EQ(t[7], "        29    1    1    1    1    1    1    1    1    1    1    1    1    1    1    1    1    1    1    1"
                  "    1    1    1    1    0    0    1    1    1    1");
  EXPECT_EQ(t[10], "      * PILE GROUP *     2");
  EXPECT_EQ(t[16], "        29    0    1    1    1    0    0    0    0    1    1    1    1    1    1    1    1    1    0    1"
                   "    1    1    1    1    0    0    1    1    1    1");
}

// The files do not depend on the thread count.
TEST_F(Envewrp, SameFilesWithOneAndTwoThreads) {
  units(1, 1);
  simple(30, 20, 12.0);
  mark(4, 3, 28);
  mark(7, 5, 29);
  ctx->state.reportwords.PRINTOPT = 2;
  std::vector<std::vector<std::string>> out;
  for (int procs : {1, 3}) {
    ctx->seams.procs = [procs] { return procs; };
    const std::string ext = ".p" + std::to_string(procs);
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {14, 16, 18, 30}, ext));
    ctx->run.filenames.records(17) = testutil::channel_path(dir_, 13, ext);
    ENVEWRP(*ctx);
    EXPECT_EQ(ctx->run.threadctl.nthreads, procs == 1 ? 1 : 2);
    ctx->run.units.close_all();
    std::vector<std::string> files;
    for (int ch : {13, 14, 16, 18}) files.push_back(testutil::read_file(testutil::channel_path(dir_, ch, ext)));
    EXPECT_GT(files[0].size(), 1000u);
    out.push_back(files);
  }
  EXPECT_EQ(out[0], out[1]);
}

// The extremes of the pile-top tables are the minima and maxima over the piles of the
// values the scratch rows carry, found here by reading the rows independently.
TEST_F(Envewrp, ExtremesMatchTheScratchRows) {
  units(2, 0);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-50.0, 50.0);
  std::vector<double> vals(5 * 30 * 14 * 2);
  for (double& v : vals) v = std::round(u(rng) * 100.0) / 100.0;
  build(5, 12, 0.25, [&](int i, int k, int q) { return vals[((i * 31 + (k + 2)) * 14 + q % 14) % vals.size()]; });
  ctx->state.reportwords.PRINTOPT = 2;
  ENVEWRP(*ctx);
  ASSERT_EQ(ctx->state.reportwords.status, 0);
  const auto rows = lines_of(testutil::read_file(testutil::channel_path(dir_, 13, ".txt")));
  ASSERT_EQ(rows.size(), 40u);
  const auto sum = lines_of(text(kSummaryFile));

  // Pile heads in pile axes (row 3): value k in columns 16+14(k-1) to 29+14(k-1).
  std::vector<double> mn(7, 1e300), mx(7, -1e300);
  for (int p = 0; p < 5; ++p)
    for (int k = 1; k <= 6; ++k) {
      double v = 0;
      ASSERT_TRUE(io::read_real_field(rows[p * 8 + 2], 16 + 14 * (k - 1), 29 + 14 * (k - 1), v));
      mn[k] = std::min(mn[k], v);
      mx[k] = std::max(mx[k], v);
    }
  const auto at = std::find_if(sum.begin(), sum.end(), [](const std::string& s) { return contains(s, "MINIMUM"); });
  ASSERT_NE(at, sum.end());
  for (int k = 1; k <= 6; ++k) {
    double a = 0, b = 0;
    ASSERT_TRUE(io::read_real_field(*at, 17 + 13 * (k - 1), 29 + 13 * (k - 1), a));
    ASSERT_TRUE(io::read_real_field(*(at + 2), 17 + 13 * (k - 1), 29 + 13 * (k - 1), b));
    EXPECT_NEAR(a, mn[k], 1e-9 + 1e-4 * std::fabs(mn[k]));
    EXPECT_NEAR(b, mx[k], 1e-9 + 1e-4 * std::fabs(mx[k]));
  }

  // Along the piles: quantity 2 (selected, the first printed column of the displacement y).
  double dmin = 1e300, dmax = -1e300;
  for (int p = 0; p < 5; ++p) {
    double a = 0, b = 0;
    ASSERT_TRUE(io::read_real_field(rows[p * 8 + 4], 28, 39, a));
    ASSERT_TRUE(io::read_real_field(rows[p * 8 + 6], 28, 39, b));
    dmin = std::min(dmin, a);
    dmax = std::max(dmax, b);
  }
  // Quantity 1 is the first column (axial variation on, no user curves): 2 is the second.
  auto second_value = [&](const char* label) {
    const auto it = std::find_if(sum.begin(), sum.end(), [&](const std::string& s) { return s.rfind(label, 0) == 0; });
    double v = 0;
    EXPECT_NE(it, sum.end());
    if (it != sum.end()) { EXPECT_TRUE(io::read_real_field(*it, 27, 38, v)); }
    return v;
  };
  EXPECT_NEAR(second_value("          Min."), dmin, 1e-9 + 1e-4 * std::fabs(dmin));
  EXPECT_NEAR(second_value("          Max."), dmax, 1e-9 + 1e-4 * std::fabs(dmax));
}

// A scratch file that cannot be opened: file-error status, message, no table after.
TEST_F(Envewrp, ScratchCannotBeOpened) {
  units(2, 0);
  simple();
  ctx->run.filenames.records(17) = dir_ + "/no/such/folder/scratch.txt";
  ctx->state.reportwords.PRINTOPT = 2;
  ENVEWRP(*ctx);
  EXPECT_EQ(ctx->state.reportwords.status, kStatusFileError);
  EXPECT_EQ(text(kSummaryFile), "");
  EXPECT_TRUE(contains(testutil::read_file(testutil::channel_path(dir_, 10, ".txt")), "FILE ERROR"));
}

// The along-pile tables drop quantities 1, 5 to 8 and 18 only when every pile has a user
// load-settlement curve: 23 printed quantities (1 to 23) with one generated curve, 17
// with none. A "Min." line is 14 characters, 12 per quantity and the end-of-line blank.
TEST_F(Envewrp, AlongPileColumnsDropAxialOnlyWhenEveryPileHasUserCurve) {
  units(2, 0);
  for (int users : {1, 2}) {
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {18}, ".u" + std::to_string(users)));
    simple();
    ctx->run.arrays.PILELSUSER(1) = 2;
    if (users == 2) ctx->run.arrays.PILELSUSER(2) = 5;
    ctx->state.reportwords.PRINTOPT = 0;
    ENVEWRP(*ctx);
    ctx->run.units.close(kSummaryFile);
    const auto sum = lines_of(testutil::read_file(testutil::channel_path(dir_, 18, ".u" + std::to_string(users))));
    const auto it = std::find_if(sum.begin(), sum.end(), [](const std::string& l) { return l.rfind("          Min.", 0) == 0; });
    ASSERT_NE(it, sum.end());
    EXPECT_EQ(it->size(), 14u + 12u * (users == 2 ? 17u : 23u) + 1u);
  }
}

// The wall time of the pile regions is added to PRTTIME: one region per pile.
TEST_F(Envewrp, RegionTimeAddedToPrintTime) {
  units(2, 0);
  simple(3, 2, 0.5);
  double now = 0.0;
  ctx->seams.clock = [&now] { return now += 0.25; };  // each reading a quarter second later
  ctx->run.ompctl.PRTTIME = 1.0;
  ENVEWRP(*ctx);
  EXPECT_DOUBLE_EQ(ctx->run.ompctl.PRTTIME, 1.0 + 3 * 0.25);
}

// A scratch file that cannot be read back (here: it holds fewer blocks than piles) ends the
// tables with the file-error status; nothing after the failing table is written.
TEST_F(Envewrp, ShortScratchStopsTheLaterTables) {
  units(2, 0);
  simple(2);
  ctx->state.reportwords.PRINTOPT = 2;
  ENVEWRP(*ctx);  // writes a scratch file of two piles
  ASSERT_EQ(ctx->state.reportwords.status, 0);
  ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {16, 18}, ".again"));
  ColFlags flags;
  for (int q = 1; q <= 29; ++q) flags(q) = q <= 3 ? 1 : 0;
  EXPECT_EQ(PRTLLPHEAD(*ctx, 3, 0, -1, 3, flags, 2), kStatusFileError);
  EXPECT_EQ(ctx->state.reportwords.status, kStatusFileError);
  ctx->run.units.close_all();
  const std::string sum = testutil::read_file(testutil::channel_path(dir_, 18, ".again"));
  EXPECT_TRUE(contains(sum, "* PILE TOP DISPLACEMENTS, LOCAL *"));
  EXPECT_FALSE(contains(sum, "MINIMUM"));
  EXPECT_FALSE(contains(sum, "REACTIONS"));
  EXPECT_FALSE(contains(sum, "EFFECTS FOR LATERALLY"));
}

}  // namespace
