#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "io/fieldread.hpp"
#include "report/shared/alongpile.hpp"
#include "report/shared/channels.hpp"
#include "report/shared/pilerows.hpp"
#include "report/spatial/report_fixture.hpp"
#include "run/files.hpp"

using namespace trelk;
using namespace trelk::report;

namespace pilerows_test {

std::string fixture(const std::string& name) {
  return testutil::read_file(std::string(TRELK_SOURCE_DIR) + "/tests/report/shared/fixtures/" + name);
}

// The number a printed field stands for, by the C library: blanks dropped, an E put
// before an exponent sign that has no letter.
double printed_value(const std::string& field) {
  std::string t;
  for (char c : field) {
    if (c == ' ') continue;
    if ((c == '+' || c == '-') && !t.empty() && t.back() != 'E' && t.back() != 'e') t.push_back('E');
    t.push_back(c);
  }
  return std::strtod(t.c_str(), nullptr);
}

class PileRows : public testreport::ReportFixture {
 protected:
  // Two piles: pile 1 of 10 increments of h1, pile 2 of 4 increments of h2. Node results
  // and head values are put into NODERES and PHEADVAL1/2 directly; the slots outside
  // nodes 0 to n hold values that must never be read.
  void build(double h1, double h2) {
    h1_ = h1;
    h2_ = h2;
    ctx->run.numconst.npiles = 2;
    model::ModelArrays& a = ctx->run.arrays;
    for (int p = 1; p <= 2; ++p) {
      for (int s = 1; s <= model::kNodeSlots; ++s) {
        for (int q = 1; q <= model::kNodeQuantities; ++q) a.NODERES(p, s, q) = (s < 4) ? -777.0 : 888.0;
      }
    }
    auto node = [&](int p, int k, int q, double v) { a.NODERES(p, k + 4, q) = v; };
    for (int p = 1; p <= 2; ++p) {
      const int n = p == 1 ? 10 : 4;
      for (int k = 0; k <= n; ++k) {
        for (int q = 1; q <= model::kNodeQuantities; ++q) node(p, k, q, 0.0);
      }
    }
    // Pile 1.
    node(1, 3, 1, -0.002);
    node(1, 5, 1, 0.004);
    const double y[] = {0.5, 0.45, 0.4, 0.35, 0.3, 0.25, 0.2, 0.15, 0.1, 0.05, 0.0};
    for (int k = 0; k <= 10; ++k) node(1, k, 2, y[k]);
    node(1, 2, 9, -1.2e6);  // two equal smallest moments: node 2 keeps it
    node(1, 4, 9, -1.2e6);
    node(1, 7, 9, 3.6e6);   // two equal largest moments: node 7 keeps it
    node(1, 9, 9, 3.6e6);
    node(1, 1, 12, 1e-200);
    for (int k = 0; k <= 10; ++k) node(1, k, 19, 1500.0);  // constant: distance 0 both ways
    node(1, 10, 26, -3.0e-150);
    node(1, 7, 28, 1.0);
    // Pile 2.
    const double ax[] = {1000.0, 2000.0, 3000.0, 2000.0, 1000.0};
    for (int k = 0; k <= 4; ++k) {
      node(2, k, 18, ax[k]);
      node(2, k, 5, -1.25);
      node(2, k, 20, k == 3 ? 1.45e10 : 2.9e10);
    }

    const double g1[13] = {0.5, -0.025, 0.0, 1.5e-3, 123456.0, 1.0e-200, 25000.0, -1500.0, 3.0e6, 0.0, 7.5e8, 450.0, 36000.0};
    const double l1[13] = {-0.5, 2.0e-4, 1.0, -99999.0, 0.1, 12.25, -2.0e7, 1.0e-60, 5.0e4, 99.5, -3.3e9, 1.0e3, -1.0};
    for (int i = 1; i <= 13; ++i) {
      a.PHEADVAL2(1, i) = g1[i - 1];
      a.PHEADVAL1(1, i) = l1[i - 1];  // value 13 in pile axes is not printed
      a.PHEADVAL2(2, i) = 0.0;
      a.PHEADVAL1(2, i) = 0.0;
    }
    a.PHEADVAL2(2, 1) = 0.25;
    a.PHEADVAL1(2, 7) = 1000.0;
  }

  // The block of every pile, as a report writes it.
  void write_blocks() {
    for (int p = 1; p <= 2; ++p) {
      HeadRowValues v;
      HEADCOPY(ctx->run.arrays.PHEADVAL2, ctx->run.arrays.PHEADVAL1, p, v);
      PILEROWS(*ctx, p, 6, v);
      COPYNODES(ctx->run.arrays.NODERES, p, T_);
      DEPTHTABLE(*ctx, p, (p == 1 ? 10 : 4) + 4, 3, p == 1 ? h1_ : h2_, T_);
    }
  }

  double h1_ = 0.0, h2_ = 0.0;
  NodeTable T_;
};


TEST(PileRowChannels, SameAsTheFileSet) {
  EXPECT_EQ(kPileScratch, model::fch::PILESCRATCH);
  EXPECT_EQ(kResultTables, model::fch::RESULTTABLES);
  EXPECT_EQ(kResultsFile, model::fch::RESULTSFILE);
  EXPECT_EQ(kSummaryFile, model::fch::SUMMARYFILE);
  EXPECT_EQ(kSummaryScr, model::fch::SUMMARYSCR);
}

// Golden blocks, checked by hand against the row templates: US customary units with
// forces in kips (moments of D1/D3 divided by 1000, displacements not; distances in
// feet), and SI units (the force switch has no effect; distances in metres).
TEST_F(PileRows, GoldenUsCustomaryInKips) {
  units(1, 1);
  build(12.0, 24.0);
  write_blocks();
  EXPECT_EQ(text(13), fixture("pilescratch_us_kips.txt"));
}

TEST_F(PileRows, GoldenSi) {
  units(2, 1);
  build(0.3, 0.6);
  write_blocks();
  EXPECT_EQ(text(13), fixture("pilescratch_si.txt"));
}

// Row lengths and the columns of every field, and every field reads back through the
// column reader as the number printed.
TEST_F(PileRows, ColumnsAndReadBack) {
  units(1, 1);
  build(12.0, 24.0);
  write_blocks();
  const std::vector<std::string> rows = testutil::lines_of(text(13));
  ASSERT_EQ(rows.size(), 16u);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string& row = rows[r];
    const int kind = static_cast<int>(r % 8);  // 0-3 R1-R4, 4-7 D1-D4
    const int pile = static_cast<int>(r / 8) + 1;
    int got = 0;
    if (kind < 4) {
      const std::size_t len = (kind % 2 == 0) ? 101 : 113;
      ASSERT_EQ(row.size(), len) << r;
      ASSERT_TRUE(io::read_int_field(row, 6, 11, got));
      EXPECT_EQ(got, pile);
      EXPECT_EQ(row.substr(0, 5), "     ");
      const int nval = kind % 2 == 0 ? 6 : 7;
      for (int k = 1; k <= nval; ++k) {
        const int a = 18 + 14 * (k - 1), b = 29 + 14 * (k - 1);
        const std::string field = row.substr(static_cast<std::size_t>(a - 1), 12);
        double v = 0.0;
        ASSERT_TRUE(io::read_real_field(row, a, b, v)) << field;
        EXPECT_EQ(v, printed_value(field)) << field;
        if (k < 7) { EXPECT_EQ(row.substr(static_cast<std::size_t>(b), 2), "  ") << r << " " << k; }
      }
    } else {
      ASSERT_EQ(row.size(), 417u) << r;
      if (kind % 2 == 0) {
        ASSERT_TRUE(io::read_int_field(row, 2, 9, got));
        EXPECT_EQ(got, pile);
      } else {
        EXPECT_EQ(row.substr(5, 5), "x(FT)");
      }
      for (int q = 1; q <= 29; ++q) {
        const int a = (kind % 2 == 0 ? 14 : 15) + 14 * (q - 1), b = 25 + 14 * (q - 1);
        const std::string field = row.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1));
        double v = 0.0;
        ASSERT_TRUE(io::read_real_field(row, a, b, v)) << field;
        EXPECT_EQ(v, printed_value(field)) << field;
      }
    }
  }
}

// A largest moment at node 7: D4 carries 7 feet with h = 12 in, 2.1 m with h = 0.3 m.
TEST_F(PileRows, DistanceOfTheLargestMoment) {
  struct Case {
    int unitsys;
    double h;
    double want;
  };
  for (const Case c : {Case{1, 12.0, 7.0}, Case{2, 0.3, 2.1}, Case{3, 12.0, 7.0}}) {
    ctx->run.units.open(13, testutil::channel_path(dir_, 13, ".txt"), io::Access::Write);
    units(c.unitsys, 0);
    build(c.h, c.h);
    COPYNODES(ctx->run.arrays.NODERES, 1, T_);
    DEPTHTABLE(*ctx, 1, 14, 3, c.h, T_);
    const std::vector<std::string> rows = testutil::lines_of(text(13));
    ASSERT_EQ(rows.size(), 4u);
    double d = 0.0;
    ASSERT_TRUE(io::read_real_field(rows[3], 15 + 14 * 8, 25 + 14 * 8, d));
    EXPECT_EQ(d, c.want) << c.unitsys;
  }
}

// The planar rows carry three and four values and end after the last one.
TEST_F(PileRows, PlanarRowsEndAfterTheirLastValue) {
  units(1, 1, 2);
  HeadRowValues v;
  v.gdisp(1) = 1.0;
  v.gdisp(3) = -0.5;
  v.gdisp(4) = 99.0;  // beyond the planar values: not written
  v.gforce(1) = 2000.0;
  v.lforce(3) = -3000.0;
  v.stress = 4000.0;
  PILEROWS(*ctx, 12, 3, v);
  const std::vector<std::string> rows = testutil::lines_of(text(13));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], "         12        1.0000        0.0000      -0.50000    ");
  EXPECT_EQ(rows[1], "         12        2.0000        0.0000        0.0000        4.0000    ");
  EXPECT_EQ(rows[2], "         12        0.0000        0.0000        0.0000    ");
  EXPECT_EQ(rows[3], "         12        0.0000        0.0000       -3.0000        4.0000    ");
  EXPECT_EQ(rows[0].size(), 57u);
  EXPECT_EQ(rows[1].size(), 71u);
}

// D1 and D3 are the minima and maxima of the columns of the pile's compact block, to the
// printed precision (quantities 9 to 23 in kips), and D2 and D4 the node index times h in
// feet, for a pile whose node values are all different.
TEST_F(PileRows, DepthRowsAgreeWithTheCompactBlock) {
  units(1, 1);
  ctx->run.numconst.npiles = 1;
  const int n = 37;
  const double h = 7.5;
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::uniform_int_distribution<int> e(-8, 8);
  for (int k = 0; k <= n; ++k) {
    for (int q = 1; q <= 29; ++q) T_(k + 4, q) = u(rng) * std::pow(10.0, e(rng));
  }
  DEPTHTABLE(*ctx, 1, n + 4, 3, h, T_);
  ENVCOLSEL(*ctx, n + 4, 0, 1, 1, 3, h, T_);  // a combination, spatial: all 29 columns
  const std::vector<std::string> d = testutil::lines_of(text(13));
  const std::vector<std::string> c = testutil::lines_of(text(14));
  ASSERT_EQ(d.size(), 4u);
  ASSERT_EQ(c.size(), static_cast<std::size_t>(n + 2));
  for (int q = 1; q <= 29; ++q) {
    double mn = 0.0, mx = 0.0;
    int kmn = 0, kmx = 0;
    for (int k = 0; k <= n; ++k) {
      double v = 0.0, dist = 0.0;
      ASSERT_TRUE(io::read_real_field(c[static_cast<std::size_t>(k + 1)], 7, 22, dist));
      EXPECT_NEAR(dist, k * h, 1e-9 * k * h);
      ASSERT_TRUE(io::read_real_field(c[static_cast<std::size_t>(k + 1)], 7 + 16 * q, 22 + 16 * q, v));
      if (q >= 9 && q <= 23) v /= 1000.0;
      if (k == 0 || v < mn) mn = v, kmn = k;
      if (k == 0 || v > mx) mx = v, kmx = k;
    }
    double dmin = 0.0, dmax = 0.0, at_min = 0.0, at_max = 0.0;
    const int a = 14 + 14 * (q - 1), b = 25 + 14 * (q - 1);
    ASSERT_TRUE(io::read_real_field(d[0], a, b, dmin));
    ASSERT_TRUE(io::read_real_field(d[2], a, b, dmax));
    ASSERT_TRUE(io::read_real_field(d[1], a + 1, b, at_min));
    ASSERT_TRUE(io::read_real_field(d[3], a + 1, b, at_max));
    // Five significant digits: within half a unit of the fifth one.
    EXPECT_NEAR(dmin, mn, 5.0001e-5 * std::fabs(mn)) << q;
    EXPECT_NEAR(dmax, mx, 5.0001e-5 * std::fabs(mx)) << q;
    EXPECT_NEAR(at_min, kmn * h / 12.0, 5e-5) << q;
    EXPECT_NEAR(at_max, kmx * h / 12.0, 5e-5) << q;
  }
}

// No node (L below 4): the block keeps its four rows, all zeros.
TEST_F(PileRows, NoNodeKeepsTheBlockWhole) {
  units(1, 0);
  DEPTHTABLE(*ctx, 3, 3, 3, 12.0, T_);
  const std::vector<std::string> rows = testutil::lines_of(text(13));
  ASSERT_EQ(rows.size(), 4u);
  for (const std::string& r : rows) EXPECT_EQ(r.size(), 417u);
  EXPECT_EQ(rows[0].substr(0, 25), "        3     0.00000E+00");
}

}  // namespace pilerows_test
