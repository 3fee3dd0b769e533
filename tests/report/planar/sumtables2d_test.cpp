#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/status.hpp"
#include "planar_fixture.hpp"
#include "report/planar/envewr2d.hpp"
#include "report/planar/sumtables2d.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
using namespace trelk::report;
using testreport::count_of;
using testreport::has;
using testutil::lines_of;

namespace {

// Scratch rows written here by hand, in the column layout of the planar rows: an R row
// (pile in columns 6-11, value k in columns 18+14(k-1) to 29+14(k-1)), a D1/D3 row (pile
// in 2-9, value q in 14+14(q-1) to 25+14(q-1)) and a D2/D4 row (label in 6-10, depth q in
// 15+14(q-1) to 25+14(q-1)).
std::string r_row(int pile, const std::vector<double>& v) {
  char b[64];
  std::snprintf(b, sizeof b, "     %6d      ", pile);
  std::string s = b;
  for (double x : v) {
    std::snprintf(b, sizeof b, "%12.5E  ", x);
    s += b;
  }
  return s;
}
std::string d_row(int pile, double base) {
  char b[64];
  std::snprintf(b, sizeof b, " %8d  ", pile);
  std::string s = b;
  for (int q = 1; q <= 29; ++q) {
    std::snprintf(b, sizeof b, "  %12.5E", base + q);
    s += b;
  }
  return s;
}
std::string depth_row(double base) {
  std::string s = "     x(FT) ";
  char b[64];
  for (int q = 1; q <= 29; ++q) {
    std::snprintf(b, sizeof b, "   %11.4f", base + 0.5 * q);
    s += b;
  }
  return s;
}

class SumTables2D : public testreport::PlanarFixture {
 protected:
  void SetUp() override {
    PlanarFixture::SetUp();
    planar_units(1, 0);
    for (int q = 1; q <= 29; ++q) flags(q) = 0;
  }
  // A scratch file of blocks whose R rows carry the given displacement values (R1, R3)
  // and force values (R2, R4) per pile.
  void scratch_of(const std::vector<std::vector<double>>& disp, const std::vector<std::vector<double>>& force) {
    std::string s;
    for (std::size_t i = 0; i < disp.size(); ++i) {
      const int p = static_cast<int>(i) + 1;
      s += r_row(p, disp[i]) + "\n" + r_row(p, force[i]) + "\n" + r_row(p, disp[i]) + "\n" + r_row(p, force[i]) + "\n";
      s += d_row(p, -10.0 * p) + "\n" + depth_row(p) + "\n" + d_row(p, 10.0 * p) + "\n" + depth_row(2.0 * p) + "\n";
    }
    put(s);
  }
  void put(const std::string& s) { testutil::write_file(ctx->run.filenames.records(17), s); }
  std::vector<std::string> summary() { return lines_of(text(kSummaryFile)); }
  ColFlags flags;
};

std::vector<std::string> lines_after(const std::vector<std::string>& l, const std::string& start, std::size_t n) {
  for (std::size_t j = 0; j < l.size(); ++j)
    if (l[j].rfind(start, 0) == 0) return std::vector<std::string>(l.begin() + static_cast<long>(j),
                                                                   l.begin() + static_cast<long>(std::min(l.size(), j + n)));
  return {};
}

// Equal extremes name the pile that comes first in the file.
TEST_F(SumTables2D, TiesNameTheFirstPile) {
  scratch_of({{1.0, 5.0, -2.0}, {3.0, 5.0, -2.0}, {3.0, 4.0, -1.0}}, {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}});
  ASSERT_EQ(ENVTABLE2D(*ctx, 1, 1, 3, 2, flags), 0);
  const auto l = lines_after(summary(), "         MINIMUM", 4);
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], "         MINIMUM        1.0000       4.0000      -2.0000   ");
  EXPECT_EQ(l[1], "         Pile G.        1            3            1");
  EXPECT_EQ(l[2], "         MAXIMUM        3.0000       5.0000      -1.0000   ");
  EXPECT_EQ(l[3], "         Pile G.        2            1            3");
}

// One pile: every minimum equals its maximum, both at pile 1; the reaction table carries
// four values.
TEST_F(SumTables2D, OnePileMinimumEqualsMaximum) {
  scratch_of({{0.25, -0.5, 1e-3}}, {{12.0, -7.5, 300.0, 24.0}});
  ASSERT_EQ(ENVTABLE2D(*ctx, 2, 2, 1, 2, flags), 0);
  const auto l = summary();
  const std::vector<std::string> want = {
      "       * PILE TOP REACTIONS *",
      "",
      "       PILE GROUP   AXIAL,LBS   LAT. y,LBS   MOM z,LBS-IN  STRESS,LBS/IN**2",
      "       **********  ***********  ***********  ************  ****************",
      "            1           12.000      -7.5000       300.00       24.000   ",
      "",
      "         MINIMUM        12.000      -7.5000       300.00       24.000   ",
      "         Pile G.        1            1            1            1",
      "         MAXIMUM        12.000      -7.5000       300.00       24.000   ",
      "         Pile G.        1            1            1            1"};
  EXPECT_EQ(std::vector<std::string>(l.begin() + 1, l.end()), want);
  const auto s = lines_of(text(kSummaryScr));
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(s[1], "       * PILE TOP REACTIONS, LOCAL *");
  EXPECT_EQ(s[2], "                    AXIAL,LBS   LAT. y,LBS   MOM z,LBS-IN  STRESS,LBS/IN**2");
  EXPECT_EQ(s[4], want[6]);
  EXPECT_EQ(s[7], want[9]);
}

// Blank fields, also past the end of a short record, read as zero; the pile number is
// printed as read.
TEST_F(SumTables2D, BlankFieldsReadAsZero) {
  std::string s = "         7       2.5\n";  // R1 ends after its first value
  s += r_row(7, {1, 2, 3, 4}) + "\n" + r_row(7, {1, 2, 3}) + "\n" + r_row(7, {1, 2, 3, 4}) + "\n";
  s += "\n\n" + d_row(7, 1.0) + "\n" + depth_row(0.0) + "\n";  // D1 and D2 empty
  put(s);
  flags(2) = 1;
  ASSERT_EQ(ENVTABLE2D(*ctx, 1, 1, 1, 2, flags), 0);
  ASSERT_EQ(ENVTABLE2D(*ctx, 3, 1, 1, 2, flags), 0);
  const auto l = summary();
  EXPECT_EQ(lines_after(l, "            7", 1),
            std::vector<std::string>{"            7           2.5000       0.0000       0.0000   "});
  EXPECT_EQ(lines_after(l, "        0", 2),
            (std::vector<std::string>{"        0       0.0000 ", "                0.0000 "}));
}

// No pile: no pile rows; the extreme lines show zeros and pile 1.
TEST_F(SumTables2D, NoPileShowsZerosAndPileOne) {
  put("");
  flags(9) = 1;
  ASSERT_EQ(SUMTABLES2D(*ctx, 0, 2, flags), 0);
  const auto l = summary();
  EXPECT_EQ(count_of(text(kSummaryFile), "         MINIMUM        0.0000       0.0000       0.0000   \n"), 2);
  EXPECT_EQ(count_of(text(kSummaryFile), "         Pile G.        1            1            1            1\n"), 4);
  EXPECT_EQ(lines_after(l, "      Min.", 2), (std::vector<std::string>{"      Min.      0.0000 ", "   Pile N.       1       "}));
}

// A scratch file that ends early, or a needed field that does not read, ends the tables
// with the file-error status and its message; the failing table stops after its heading
// and no later table is written. Fields of rows the table skips are not read.
TEST_F(SumTables2D, UnreadableScratchStopsTheTables) {
  struct Case {
    int row;           // row of pile 2's block to spoil (1-8), 0: cut the file after pile 1
    int tables_done;   // full tables written before the failing one
  };
  for (const Case c : {Case{0, 0}, Case{3, 2}, Case{2, 1}, Case{7, 5}, Case{8, 5}}) {
    scratch_of({{1, 2, 3}, {4, 5, 6}}, {{1, 2, 3, 4}, {5, 6, 7, 8}});
    std::string s = testutil::read_file(ctx->run.filenames.records(17));
    auto l = lines_of(s);
    if (c.row == 0) {
      l.resize(8);
    } else {
      l[static_cast<std::size_t>(8 + c.row - 1)].replace(20, 3, "x#y");
    }
    s.clear();
    for (const auto& x : l) s += x + "\n";
    put(s);
    ctx->state.reportwords.status = 0;
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {10, 18, 30}, ".txt"));
    EXPECT_EQ(SUMTABLES2D(*ctx, 2, 2, flags), kStatusFileError) << c.row;
    EXPECT_EQ(ctx->state.reportwords.status, kStatusFileError);
    const std::string sum = text(kSummaryFile);
    EXPECT_EQ(count_of(sum, "Pile G."), std::min(c.tables_done, 4) * 2) << c.row;
    EXPECT_EQ(count_of(sum, "Pile N."), std::max(0, c.tables_done - 4)) << c.row;
    EXPECT_FALSE(has(sum, "Max."));
    const std::string rt = text(10);
    EXPECT_TRUE(has(rt, "     THE PILE SCRATCH FILE CANNOT BE READ: " + ctx->run.filenames.records(17) + "\n")) << rt;
    EXPECT_FALSE(ctx->run.units.is_open(kPileScratch));
  }
}

// The extreme lines of every table are the minima and maxima of the printed pile rows,
// with the pile where each first occurs; the along-pile tables show only the flagged
// columns, the pile-top tables always all of theirs.
TEST_F(SumTables2D, ExtremesAreThoseOfThePrintedRows) {
  std::mt19937 rng(41);
  std::uniform_int_distribution<int> pick(-4, 4);  // few distinct values: many ties
  pile_type(1, 5, 12.0);
  build(
      7, [&](int, int, int k) { return k == 7 ? 100.0 * pick(rng) : 0.25 * pick(rng); },
      [&](int, int, int) { return 0.5 * pick(rng); });
  for (int q = 1; q <= 25; ++q) edit_input(*ctx).caseset.lcase(1).resultsel(q) = q % 3 == 0 ? 0 : 1;
  ENVEWR2D(*ctx, 0, 0);
  ASSERT_EQ(ctx->state.reportwords.status, 0);
  const auto l = summary();

  // Fields of a line from column `from` (0-based), `width` each.
  auto fields = [](const std::string& line, std::size_t from, std::size_t width, std::size_t gap) {
    std::vector<double> v;
    for (std::size_t at = from; at + width <= line.size(); at += width + gap) v.push_back(std::stod(line.substr(at, width)));
    return v;
  };
  int tables = 0;
  for (std::size_t j = 0; j < l.size(); ++j) {
    const bool top = l[j].rfind("       **********", 0) == 0;
    const bool along = l[j].rfind("    ******", 0) == 0;
    if (!top && !along) continue;
    ++tables;
    std::vector<std::vector<double>> rows;
    std::size_t k = j + 1;
    for (; k < l.size() && !l[k].empty(); k += along ? 2 : 1)
      rows.push_back(along ? fields(l[k], 10, 12, 0) : fields(l[k], 19, 11, 2));
    ASSERT_EQ(rows.size(), 7u);
    const std::size_t m = rows[0].size();
    EXPECT_EQ(m, along ? 6u : (l[j].size() > 60 ? 4u : 3u));  // flagged along the piles: 1, 2, 5, 19, 20, 22
    std::vector<double> lo(rows[0]), hi(rows[0]);
    std::vector<int> at_lo(m, 1), at_hi(m, 1);
    for (std::size_t p = 1; p < rows.size(); ++p)
      for (std::size_t c = 0; c < m; ++c) {
        if (rows[p][c] < lo[c]) lo[c] = rows[p][c], at_lo[c] = static_cast<int>(p) + 1;
        if (rows[p][c] > hi[c]) hi[c] = rows[p][c], at_hi[c] = static_cast<int>(p) + 1;
      }
    ++k;  // the blank line
    if (along) {
      const bool mins = l[k].rfind("      Min.", 0) == 0;
      EXPECT_EQ(fields(l[k], 10, 12, 0), mins ? lo : hi);
      const auto piles = fields(l[k + 1] + " ", 12, 6, 6);
      ASSERT_EQ(piles.size(), m);
      for (std::size_t c = 0; c < m; ++c) EXPECT_EQ(static_cast<int>(piles[c]), mins ? at_lo[c] : at_hi[c]);
    } else {
      EXPECT_EQ(fields(l[k], 19, 11, 2), lo);
      EXPECT_EQ(fields(l[k + 2], 19, 11, 2), hi);
      const auto plo = fields(l[k + 1], 19, 6, 7), phi = fields(l[k + 3], 19, 6, 7);
      ASSERT_EQ(plo.size(), m);
      for (std::size_t c = 0; c < m; ++c) {
        EXPECT_EQ(static_cast<int>(plo[c]), at_lo[c]);
        EXPECT_EQ(static_cast<int>(phi[c]), at_hi[c]);
      }
    }
  }
  EXPECT_EQ(tables, 6);
}

}  // namespace
