#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "report/shared/channels.hpp"
#include "report/shared/hinges.hpp"
#include "report/spatial/report_fixture.hpp"

using namespace trelk;
using namespace trelk::report;

namespace {

using testutil::lines_of;

class Hinges : public testreport::ReportFixture {
 protected:
  // A node table whose quantity q holds `marks` at the listed nodes, `rest` elsewhere on
  // nodes 0..n, and a large mark outside the pile's slots that must never be read.
  static void marks(NodeTable& X, int q, int n, const std::vector<int>& nodes, double rest = 0.0) {
    for (int s = 1; s <= model::kNodeSlots; ++s) X(s, q) = 99.0;
    for (int k = 0; k <= n; ++k) X(k + 4, q) = rest;
    for (int k : nodes) X(k + 4, q) = 1.0;
  }
};

struct CountCase {
  const char* name;
  int n;
  std::vector<int> marked;
  double rest;           // value of the unmarked nodes
  std::vector<int> kept;  // nodes left with a mark
};

class HingeCount : public Hinges, public ::testing::WithParamInterface<CountCase> {};

// Both directions: quantity 28 into the z arrays, 29 into the y arrays.
TEST_P(HingeCount, MergesRunsOfMarksIntoTheirFirstNode) {
  const CountCase& c = GetParam();
  auto X = std::make_unique<NodeTable>();
  marks(*X, 28, c.n, c.marked, c.rest);
  marks(*X, 29, c.n, c.marked, c.rest);
  auto& a = ctx->run.arrays;
  a.HINGENUM2D(2) = 77;
  a.HINGENUM(2) = 77;
  int cz = 5, cy = 0;
  HINGECNT2D(*ctx, 2, cz, c.n + 4, *X);
  HINGECNT(*ctx, 2, cy, c.n + 4, *X);
  const int hinges = static_cast<int>(c.kept.size());
  EXPECT_EQ(a.HINGENUM2D(2), hinges);
  EXPECT_EQ(a.HINGENUM(2), hinges);
  EXPECT_EQ(cz, 5 + (c.marked.empty() ? 0 : 1));
  EXPECT_EQ(cy, c.marked.empty() ? 0 : 1);
  for (int k = 0; k <= c.n; ++k) {
    const bool kept = std::find(c.kept.begin(), c.kept.end(), k) != c.kept.end();
    EXPECT_EQ(a.HINGEDEP2D(2, k + 4) > 0.0, kept) << "node " << k;
    EXPECT_EQ(a.HINGEDEP(2, k + 4) > 0.0, kept) << "node " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, HingeCount,
    ::testing::Values(CountCase{"Runs", 10, {3, 4, 5, 8}, 0.0, {3, 8}},
                      CountCase{"EveryNode", 6, {0, 1, 2, 3, 4, 5, 6}, 0.0, {0}},
                      CountCase{"LastNodeOnly", 6, {6}, 0.0, {6}},
                      CountCase{"NoMarkNegative", 6, {}, -2.0, {}},
                      CountCase{"NoMarkZero", 6, {}, 0.0, {}},
                      CountCase{"Alternating", 6, {0, 2, 4, 6}, -1.0, {0, 2, 4, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Hinges, RunsOfMarksAreNodes4And5SetToZero) {
  auto X = std::make_unique<NodeTable>();
  marks(*X, 28, 10, {3, 4, 5, 8});
  int c = 0;
  HINGECNT2D(*ctx, 1, c, 14, *X);
  EXPECT_EQ(ctx->run.arrays.HINGEDEP2D(1, 7), 1.0);
  EXPECT_EQ(ctx->run.arrays.HINGEDEP2D(1, 8), 0.0);
  EXPECT_EQ(ctx->run.arrays.HINGEDEP2D(1, 9), 0.0);
  EXPECT_EQ(ctx->run.arrays.HINGEDEP2D(1, 12), 1.0);
}

// Any pattern: the hinges are the runs of consecutive positive marks, each at the first
// node of its run (counted here independently of the code's scan).
TEST_F(Hinges, CountEqualsRunsForRandomPatterns) {
  std::mt19937 rng(39);
  std::uniform_int_distribution<int> pick(0, 2);
  auto X = std::make_unique<NodeTable>();
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 1 + trial % 40;
    std::vector<double> v(n + 1);
    for (double& x : v) x = pick(rng) == 0 ? 0.5 : (pick(rng) == 0 ? -1.0 : 0.0);
    for (int k = 0; k <= n; ++k) (*X)(k + 4, 28) = v[k];
    std::vector<int> starts;
    for (int k = 0; k <= n; ++k)
      if (v[k] > 0.0 && (k == 0 || !(v[k - 1] > 0.0))) starts.push_back(k);
    int c = 0;
    HINGECNT2D(*ctx, 3, c, n + 4, *X);
    ASSERT_EQ(ctx->run.arrays.HINGENUM2D(3), static_cast<int>(starts.size()));
    ASSERT_EQ(c, starts.empty() ? 0 : 1);
    std::vector<int> kept;
    for (int k = 0; k <= n; ++k)
      if (ctx->run.arrays.HINGEDEP2D(3, k + 4) > 0.0) kept.push_back(k);
    ASSERT_EQ(kept, starts) << "trial " << trial;
  }
}

// Two pile types: pile 1 of 10 increments of 6 in, pile 2 of 4 increments of 30 in, pile 3
// without marks. Rows by hand: 5X, I6, 5X, direction, 5X, depth in ft in 13 columns with 4
// digits, and the blank of the end of line.
class HingeRows : public Hinges {
 protected:
  void build(double h1, double h2) {
    auto& a = ctx->run.arrays;
    ctx->run.numconst.npiles = 3;
    ctx->tables.piletypes.PTNINC(1) = 10;
    ctx->tables.piletypes.PTINCLEN(1) = h1;
    ctx->tables.piletypes.PTNINC(2) = 4;
    ctx->tables.piletypes.PTINCLEN(2) = h2;
    a.PILEPROP(1) = 1;
    a.PILEPROP(2) = 2;
    a.PILEPROP(3) = 1;
    auto X = std::make_unique<NodeTable>();
    int cz = 0, cy = 0;
    marks(*X, 28, 10, {3, 4, 5, 8});
    marks(*X, 29, 10, {});
    HINGECNT2D(*ctx, 1, cz, 14, *X);
    HINGECNT(*ctx, 1, cy, 14, *X);
    marks(*X, 28, 4, {4});
    marks(*X, 29, 4, {0, 1});
    HINGECNT2D(*ctx, 2, cz, 8, *X);
    HINGECNT(*ctx, 2, cy, 8, *X);
    marks(*X, 28, 10, {}, -3.0);
    marks(*X, 29, 10, {});
    HINGECNT2D(*ctx, 3, cz, 14, *X);
    HINGECNT(*ctx, 3, cy, 14, *X);
    EXPECT_EQ(cz, 2);
    EXPECT_EQ(cy, 1);
  }
  void write() {
    HINGEROWS(*ctx, 8, 0, 30.0);  // the last pile's values, not used for the rows
    PRTYDIR(*ctx);
  }
};

TEST_F(HingeRows, UsCustomaryDepthsInFeetEachPileOwnIncrement) {
  units(1, 0);
  build(6.0, 30.0);
  ctx->state.reportwords.PRINTOPT = 2;
  write();
  const std::vector<std::string> want = {
      "          1     Z-DIR            1.5000 ",  // node 3: 18 in
      "          1     Z-DIR            4.0000 ",  // node 8: 48 in
      "          2     Z-DIR            10.000 ",  // node 4, the tip: 120 in
      "          2     Y-DIR            0.0000 ",  // node 0
  };
  EXPECT_EQ(lines_of(text(kSummaryFile)), want);
  EXPECT_EQ(lines_of(text(kResultsFile)), want);
}

TEST_F(HingeRows, SiDepthsAreNotDividedAndPrintOptionOneKeepsResultsEmpty) {
  units(2, 0);
  build(0.5, 2.5);
  ctx->state.reportwords.PRINTOPT = 1;
  write();
  const std::vector<std::string> want = {
      "          1     Z-DIR            1.5000 ",
      "          1     Z-DIR            4.0000 ",
      "          2     Z-DIR            10.000 ",
      "          2     Y-DIR            0.0000 ",
  };
  EXPECT_EQ(lines_of(text(kSummaryFile)), want);
  EXPECT_EQ(text(kResultsFile), "");
}

TEST_F(HingeRows, PlanarModelLeavesTheDirectionBlank) {
  units(2, 0, 2);
  build(0.5, 2.5);
  ctx->state.reportwords.PRINTOPT = 0;
  HINGEROWS(*ctx, 8, 0, 2.5);
  const std::vector<std::string> want = {
      "          1                      1.5000 ",
      "          1                      4.0000 ",
      "          2                      10.000 ",
  };
  EXPECT_EQ(lines_of(text(kSummaryFile)), want);
}

}  // namespace
