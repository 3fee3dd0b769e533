#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "common/golden.hpp"
#include "core/status.hpp"
#include "report/shared/channels.hpp"
#include "report/shared/pilerows.hpp"
#include "report/spatial/sumtables.hpp"
#include "report_fixture.hpp"

using namespace trelk;
using namespace trelk::report;

namespace sumtables_test {

using testutil::lines_of;

int count(const std::string& text, const std::string& what) {
  int k = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++k;
  return k;
}

// One pile of a scratch file: its head values and its node table.
struct PileData {
  HeadRowValues head;
  std::unique_ptr<NodeTable> T = std::make_unique<NodeTable>();
  int inc = 4;
  double h = 12.0;
  // node k of quantity q
  void node(int k, int q, double v) { (*T)(k + 4, q) = v; }
};

class SumTables : public testreport::ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {10}, ".txt"));
    ctx->run.filenames.records(17) = scratch_path();
    ctx->run.units.close(kPileScratch);
  }

  std::string scratch_path() const { return testutil::channel_path(dir_, kPileScratch, ".txt"); }

  // PILESCRATCH as the report writes it: the piles' blocks in pile order.
  void write_scratch(const std::vector<PileData>& piles) {
    ASSERT_EQ(ctx->run.units.open(kPileScratch, scratch_path(), io::Access::Write), 0);
    int p = 0;
    for (const PileData& d : piles) {
      ++p;
      PILEROWS(*ctx, p, 6, d.head);
      DEPTHTABLE(*ctx, p, d.inc + 4, 3, d.h, *d.T);
    }
    ctx->run.units.close(kPileScratch);
  }

  // Two piles in US customary units (forces in kips when the switch is on):
  // head values in pile axes, the global ones -2 times the displacements and twice the
  // forces; along the piles quantities 2 (displacement y), 9 (moment z) and 12 (shear y).
  std::vector<PileData> two_piles() {
    std::vector<PileData> piles(2);
    const double ld[2][6] = {{0.5, -0.125, 2.5, 1.5, -0.25, 7.5}, {1.0, -0.25, 2.5, 1.5, -0.5, -7.5}};
    const double lf[2][6] = {{125000.0, -4500.0, 2250.0, 300000.0, -1250000.0, 800000.0},
                             {250000.0, -9000.0, 2250.0, -300000.0, -1250000.0, 900000.0}};
    for (int p = 0; p < 2; ++p) {
      auto& hd = piles[p].head;
      for (int k = 1; k <= 6; ++k) {
        hd.ldisp(k) = ld[p][k - 1];
        hd.lforce(k) = lf[p][k - 1];
        hd.gdisp(k) = -2.0 * ld[p][k - 1];
        hd.gforce(k) = 2.0 * lf[p][k - 1];
      }
    }
    piles[0].head.stress = 2501000.0;
    piles[1].head.stress = -3000.0;
    // Pile 1: 4 increments of 1 ft; pile 2: 4 of 2 ft.
    piles[1].h = 24.0;
    piles[0].node(1, 2, -0.1);
    piles[0].node(2, 2, 0.2);
    piles[0].node(1, 9, 5000.0);
    piles[0].node(2, 9, -12000.0);
    piles[0].node(3, 9, 3000.0);
    piles[1].node(0, 2, 0.3);
    piles[1].node(3, 2, -0.1);
    piles[1].node(2, 9, -12000.0);
    piles[1].node(4, 9, 7000.0);
    piles[1].node(1, 12, -500.0);
    return piles;
  }

  ColFlags flags_of(std::initializer_list<int> qs) {
    ColFlags f;
    f.fill(0);
    for (int q : qs) f(q) = 1;
    return f;
  }
};

// The whole summary of two piles in US customary units with kips, quantities 2, 9 and 12
// along the piles: SUMMARYFILE and SUMMARYSCR, lines checked by hand against the
// templates. Ties name the lower pile (the minimum -0.1 of quantity 2 on both piles,
// -12 of quantity 9, the maximum 0 of quantity 12).
TEST_F(SumTables, GoldenTwoPilesUsKips) {
  units(1, 1);
  write_scratch(two_piles());
  EXPECT_EQ(SUMTABLES(*ctx, 2, flags_of({2, 9, 12})), 0);
  EXPECT_EQ(ctx->state.reportwords.status, 0);
  EXPECT_TRUE(golden::matches("report/spatial/fixtures/sumtables_summary_us_kips.txt", text(kSummaryFile)));
  EXPECT_TRUE(golden::matches("report/spatial/fixtures/sumtables_scr_us_kips.txt", text(kSummaryScr)));
}

// The extreme lines of a pile-head table: per column the smallest and largest value and
// the first pile where it occurs, from the values as written in PILESCRATCH.
struct ExtremeCase {
  const char* name;
  std::vector<double> values;  // of piles 1, 2, ... in the first column of R1 and the sixth of R2
  double vmin, vmax;           // as read back
  int locmin, locmax;
};

class SumTablesExtremes : public SumTables, public ::testing::WithParamInterface<ExtremeCase> {};

// Column k (1-based) of an extreme line of a pile-head table: values in 13 columns from
// column 17, pile numbers ending in column 25 + 13(k - 1).
double value_at(const std::string& line, int k) {
  return std::stod(line.substr(static_cast<std::size_t>(16 + 13 * (k - 1)), 13));
}
int pile_at(const std::string& line, int k) {
  return std::stoi(line.substr(static_cast<std::size_t>(19 + 13 * (k - 1)), 6));
}

TEST_P(SumTablesExtremes, FirstPileAtTheExtreme) {
  const ExtremeCase c = GetParam();
  units(2, 0);
  std::vector<PileData> piles(c.values.size());
  for (std::size_t i = 0; i < piles.size(); ++i) {
    piles[i].head.gdisp(1) = c.values[i];
    piles[i].head.gforce(6) = c.values[i];
  }
  write_scratch(piles);
  ASSERT_EQ(SUMTABLES(*ctx, static_cast<int>(piles.size()), flags_of({})), 0);
  // SUMMARYSCR: the displacement table (column 1), then the reaction table (column 6).
  const auto l = lines_of(text(kSummaryScr));
  std::vector<std::size_t> at;
  for (std::size_t j = 0; j < l.size(); ++j)
    if (l[j].rfind("       MINIMUM  ", 0) == 0) at.push_back(j);
  ASSERT_GE(at.size(), 2u);
  for (int t = 0; t < 2; ++t) {
    const int k = t == 0 ? 1 : 6;
    const std::size_t j = at[static_cast<std::size_t>(t)];
    EXPECT_DOUBLE_EQ(value_at(l[j], k), c.vmin) << c.name << " table " << t;
    EXPECT_EQ(pile_at(l[j + 1], k), c.locmin) << c.name << " table " << t;
    EXPECT_DOUBLE_EQ(value_at(l[j + 2], k), c.vmax) << c.name << " table " << t;
    EXPECT_EQ(pile_at(l[j + 3], k), c.locmax) << c.name << " table " << t;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SumTablesExtremes,
    ::testing::Values(
        // ties name the lower pile
        ExtremeCase{"Tie", {5.0, 7.0, 7.0, 2.0}, 2.0, 7.0, 4, 2},
        ExtremeCase{"AllEqual", {3.0, 3.0, 3.0}, 3.0, 3.0, 1, 1},
        // signed: every value negative, the maximum is the one closest to zero
        ExtremeCase{"AllNegative", {-3.0, -8.0, -1.0, -1.0}, -8.0, -1.0, 2, 3},
        ExtremeCase{"Signed", {-3.0, -8.0, 4.0}, -8.0, 4.0, 2, 3},
        // one pile: both extremes are its value at pile 1
        ExtremeCase{"OnePile", {-2.5}, -2.5, -2.5, 1, 1},
        // values that differ below the written precision are equal when read back: the
        // first pile with the printed extreme stands
        ExtremeCase{"BelowWrittenPrecision", {1.000001, 1.000002, 0.9999991}, 1.0, 1.0, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// One pile: in every table and both files each extreme equals the pile's printed value
// and every pile number is 1.
TEST_F(SumTables, OnePileIsEveryExtreme) {
  units(1, 1);
  auto piles = two_piles();
  piles.pop_back();
  write_scratch(piles);
  ASSERT_EQ(SUMTABLES(*ctx, 1, flags_of({2, 9, 12, 19})), 0);
  const auto f = lines_of(text(kSummaryFile));
  const auto s = lines_of(text(kSummaryScr));
  // Pile-head tables: the pile row and the two value lines carry the same fields.
  int tables = 0;
  for (std::size_t j = 0; j + 5 < f.size(); ++j) {
    if (f[j].rfind("          1     ", 0) != 0) continue;
    ++tables;
    EXPECT_EQ(f[j + 1], "");
    EXPECT_EQ(f[j + 2].substr(16), f[j].substr(16));
    EXPECT_EQ(f[j + 4].substr(16), f[j].substr(16));
  }
  EXPECT_EQ(tables, 5);
  // Along the piles: the value row's fields in the Min. and Max. lines.
  for (const char* label : {"      Min.", "      Max."}) {
    std::size_t j = 0;
    while (j < f.size() && f[j].rfind(label, 0) != 0) ++j;
    ASSERT_LT(j, f.size());
    EXPECT_EQ(f[j].substr(10), f[j - 3].substr(10)) << label;
  }
  for (const auto* lines : {&f, &s}) {
    int pilelines = 0;
    for (const auto& l : *lines) {
      if (l.find("Pile N.") == std::string::npos) continue;
      ++pilelines;
      const std::string nums = l.substr(l.find("Pile N.") + 7);
      for (char ch : nums) EXPECT_TRUE(ch == ' ' || ch == '1') << l;
    }
    EXPECT_EQ(pilelines, lines == &f ? 12 : 10);
  }
}

// The stress table reads the seventh value of R4 alone, and the reaction tables read no
// stress: a different stress in R2 changes nothing; one in R4 changes only the stress
// table.
TEST_F(SumTables, StressIsTheSeventhValueOfR4) {
  units(1, 1);
  write_scratch(two_piles());
  ASSERT_EQ(SUMTABLES(*ctx, 2, flags_of({9})), 0);
  const std::string base = text(kSummaryFile);
  const std::string basescr = text(kSummaryScr);

  auto rewrite = [&](int row, const std::string& field) {
    auto l = lines_of(testutil::read_file(scratch_path()));
    ASSERT_GE(l[static_cast<std::size_t>(row)].size(), 113u);
    l[static_cast<std::size_t>(row)].replace(101, 12, field);
    std::string t;
    for (const auto& x : l) t += x + "\n";
    testutil::write_file(scratch_path(), t);
  };
  auto again = [&]() {
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {kSummaryFile, kSummaryScr}, ".txt"));
    ASSERT_EQ(SUMTABLES(*ctx, 2, flags_of({9})), 0);
  };

  rewrite(1, "  9.8765E+05");  // R2 of pile 1
  rewrite(9, " -1.2345E+03");  // R2 of pile 2
  again();
  EXPECT_EQ(text(kSummaryFile), base);
  EXPECT_EQ(text(kSummaryScr), basescr);

  rewrite(3, "  4.2000E+01");  // R4 of pile 1
  again();
  const std::string f = text(kSummaryFile);
  EXPECT_EQ(text(kSummaryScr), basescr);  // no stress in SUMMARYSCR
  const auto l = lines_of(f);
  std::size_t j = 0;
  while (j < l.size() && l[j].find("STRESS,KIP/IN**2") == std::string::npos) ++j;
  ASSERT_LT(j + 9, l.size());
  EXPECT_EQ(l[j + 2], "          1            42.000 ");
  EXPECT_EQ(l[j + 3], "          2           -3.0000 ");
  EXPECT_EQ(l[j + 5], "       MINIMUM        -3.0000 ");
  EXPECT_EQ(l[j + 6], "       Pile N.          2");
  EXPECT_EQ(l[j + 7], "       MAXIMUM         42.000 ");
  EXPECT_EQ(l[j + 8], "       Pile N.          1");
  // Everything but the stress table is as before.
  const auto b = lines_of(base);
  ASSERT_EQ(b.size(), l.size());
  for (std::size_t k = 0; k < l.size(); ++k)
    if (k < j + 2 || k > j + 8) {
      EXPECT_EQ(l[k], b[k]) << k;
    }
}

// Every column flag 0: each pile keeps its value row with the pile number alone and its
// distance row with the label alone; the extreme lines carry only their labels.
TEST_F(SumTables, NoColumnSelected) {
  units(2, 0);
  write_scratch(two_piles());
  ASSERT_EQ(SUMTABLES(*ctx, 2, flags_of({})), 0);
  const std::string f = text(kSummaryFile);
  const std::string along = f.substr(f.find("       * MINIMUM VALUES AND LOCATIONS *"));
  EXPECT_EQ(along,
            "       * MINIMUM VALUES AND LOCATIONS *\n"
            " \n"
            "     PILE   \n"
            "            \n"
            "            \n"
            "    ******  \n"
            "        1  \n"
            "     x( M) \n"
            "        2  \n"
            "     x( M) \n"
            "\n"
            "      Min. \n"
            "   Pile N.   \n"
            "\n"
            "       * MAXIMUM VALUES AND LOCATIONS *\n"
            " \n"
            "     PILE   \n"
            "            \n"
            "            \n"
            "    ******  \n"
            "        1  \n"
            "     x( M) \n"
            "        2  \n"
            "     x( M) \n"
            "\n"
            "      Max. \n"
            "   Pile N.   \n");
  const std::string s = text(kSummaryScr);
  EXPECT_EQ(s.substr(s.find("       * EFFECTS")),
            "       * EFFECTS FOR LATERALLY LOADED PILE *   \n"
            " \n"
            "     PILE   \n"
            "            \n"
            "            \n"
            "    ******  \n"
            "      Min. \n"
            "   Pile N.   \n"
            "      Max. \n"
            "   Pile N.   \n");
}

// No piles: PILESCRATCH is opened and closed without a read; every table writes its
// titles, headings, the empty line and its extreme lines with the initial extremes 0.0
// and pile 1: one column in the pile-head tables (the stress column in the stress table),
// every selected quantity along the piles.
TEST_F(SumTables, NoPiles) {
  units(2, 0);
  write_scratch({});
  ASSERT_EQ(SUMTABLES(*ctx, 0, flags_of({2, 9})), 0);
  EXPECT_EQ(ctx->state.reportwords.status, 0);
  EXPECT_FALSE(ctx->run.units.is_open(kPileScratch));
  EXPECT_TRUE(golden::matches("report/spatial/fixtures/sumtables_summary_nopiles_si.txt", text(kSummaryFile)));
  EXPECT_TRUE(golden::matches("report/spatial/fixtures/sumtables_scr_nopiles_si.txt", text(kSummaryScr)));
}

// The extreme lines of every table are the minima and maxima of its printed pile rows,
// each with the first pile where it occurs: seven piles with few distinct values (many
// ties), every table of SUMMARYFILE recomputed from its own rows.
TEST_F(SumTables, ExtremesAreThoseOfThePrintedRows) {
  units(2, 0);
  std::mt19937 rng(38);
  std::uniform_int_distribution<int> pick(-4, 4);
  std::vector<PileData> piles(7);
  for (auto& d : piles) {
    for (int k = 1; k <= 6; ++k) {
      d.head.gdisp(k) = 0.25 * pick(rng);
      d.head.gforce(k) = 100.0 * pick(rng);
      d.head.ldisp(k) = 0.5 * pick(rng);
      d.head.lforce(k) = 20.0 * pick(rng);
    }
    d.head.stress = 1000.0 * pick(rng);
    for (int node = 0; node <= d.inc; ++node)
      for (int q = 1; q <= 29; ++q) d.node(node, q, 0.125 * pick(rng));
  }
  write_scratch(piles);
  ASSERT_EQ(SUMTABLES(*ctx, 7, flags_of({1, 2, 9, 12, 15, 19, 24})), 0);
  const auto l = lines_of(text(kSummaryFile));

  auto fields = [](const std::string& line, std::size_t from, std::size_t width) {
    std::vector<double> v;
    for (std::size_t at = from; at + width <= line.size(); at += width) v.push_back(std::stod(line.substr(at, width)));
    return v;
  };
  int tables = 0;
  for (std::size_t j = 0; j < l.size(); ++j) {
    const bool top = l[j].rfind("      **********", 0) == 0;
    const bool along = l[j].rfind("    ******", 0) == 0;
    if (!top && !along) continue;
    ++tables;
    std::vector<std::vector<double>> rows;
    std::size_t k = j + 1;
    for (; k < l.size() && !l[k].empty(); k += along ? 2 : 1) rows.push_back(fields(l[k], along ? 10 : 16, along ? 12 : 13));
    ASSERT_EQ(rows.size(), 7u);
    const std::size_t m = rows[0].size();
    EXPECT_EQ(m, along ? 7u : (l[j].size() > 40 ? 6u : 1u));
    std::vector<double> lo(rows[0]), hi(rows[0]);
    std::vector<int> at_lo(m, 1), at_hi(m, 1);
    for (std::size_t p = 1; p < rows.size(); ++p)
      for (std::size_t c = 0; c < m; ++c) {
        if (rows[p][c] < lo[c]) lo[c] = rows[p][c], at_lo[c] = static_cast<int>(p) + 1;
        if (rows[p][c] > hi[c]) hi[c] = rows[p][c], at_hi[c] = static_cast<int>(p) + 1;
      }
    ++k;  // the empty line
    if (along) {
      const bool mins = l[k].rfind("      Min.", 0) == 0;
      EXPECT_EQ(fields(l[k], 10, 12), mins ? lo : hi);
      const auto loc = fields(l[k + 1], 12, 12);  // each number and the six blanks after it
      ASSERT_EQ(loc.size(), m);
      for (std::size_t c = 0; c < m; ++c) EXPECT_EQ(static_cast<int>(loc[c]), mins ? at_lo[c] : at_hi[c]) << c;
    } else {
      EXPECT_EQ(fields(l[k], 16, 13), lo);
      EXPECT_EQ(fields(l[k + 2], 16, 13), hi);
      const auto plo = fields(l[k + 1] + "       ", 19, 13), phi = fields(l[k + 3] + "       ", 19, 13);
      ASSERT_EQ(plo.size(), m);
      for (std::size_t c = 0; c < m; ++c) {
        EXPECT_EQ(static_cast<int>(plo[c]), at_lo[c]) << c;
        EXPECT_EQ(static_cast<int>(phi[c]), at_hi[c]) << c;
      }
    }
  }
  EXPECT_EQ(tables, 7);
}

// A PILESCRATCH that is gone, ends early or holds a row that does not read: the
// file-error status for the caller (returned and in the report words), the message in
// RUNTIMEFILE, what was written before stays, the failing table has no extreme lines and
// no later table follows.
struct FailCase {
  const char* name;
  const char* what;       // the message's verb
  std::string lastfile;   // the last text that must stand in SUMMARYFILE (at its end)
  const char* absent18;   // must not be in SUMMARYFILE
  int scrminima;          // MINIMUM lines in SUMMARYSCR
};

class SumTablesFail : public SumTables, public ::testing::WithParamInterface<FailCase> {};

TEST_P(SumTablesFail, EndsWithFileError) {
  const FailCase c = GetParam();
  units(1, 1);
  write_scratch(two_piles());
  const std::string name = c.name;
  auto l = lines_of(testutil::read_file(scratch_path()));
  ASSERT_EQ(l.size(), 16u);
  if (name == "Removed") {
    std::filesystem::remove(scratch_path());
  } else {
    if (name == "CutShort") l.resize(11);                        // block 2 ends after its R3
    if (name == "BadNodeRow") l[12].replace(27, 12, "  ABC.DE+00");  // D1 of pile 2, value 1
    if (name == "BadPileNumber") l[0].replace(5, 6, "    x1");  // R1 of pile 1
    std::string t;
    for (const auto& x : l) t += x + "\n";
    testutil::write_file(scratch_path(), t);
  }
  EXPECT_EQ(SUMTABLES(*ctx, 2, flags_of({2, 9})), kStatusFileError);
  EXPECT_EQ(ctx->state.reportwords.status, kStatusFileError);
  EXPECT_FALSE(ctx->run.units.is_open(kPileScratch));
  const std::string rt = text(kRuntimeFile);
  EXPECT_NE(rt.find("     **** FILE ERROR ****\n"), std::string::npos);
  EXPECT_NE(rt.find(std::string("     THE PILE SCRATCH FILE CANNOT BE ") + c.what + ": " + scratch_path() + "\n"),
            std::string::npos)
      << rt;
  const std::string f = text(kSummaryFile);
  ASSERT_GE(f.size(), c.lastfile.size());
  EXPECT_EQ(f.substr(f.size() - c.lastfile.size()), c.lastfile) << f;
  EXPECT_EQ(f.find(c.absent18), std::string::npos);
  EXPECT_EQ(count(text(kSummaryScr), "       MINIMUM  "), c.scrminima);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SumTablesFail,
    ::testing::Values(
        // gone before the first table reads it: the first table's title and heading stand
        FailCase{"Removed", "OPENED",
                 "      **********  ***********  ***********  ***********  ***********  ***********  ***********\n",
                 "* PILE TOP REACTIONS *", 0},
        // ends inside block 2: the first table's two pile rows stand, no extreme lines
        FailCase{"CutShort", "READ",
                 "          1           -1.0000       0.2500      -5.0000      -3.0000       0.5000      -15.000 \n"
                 "          2           -2.0000       0.5000      -5.0000      -3.0000       1.0000       15.000 \n",
                 "MINIMUM", 0},
        // a needed row that does not read: the pile-head tables are whole, the minimum
        // table along the piles stops after pile 1, no maximum table
        FailCase{"BadNodeRow", "READ", "        1    -0.100000     -12.000 \n     x(FT)      1.0000      2.0000 \n",
                 "* MAXIMUM VALUES AND LOCATIONS *", 4},
        FailCase{"BadPileNumber", "READ",
                 "      **********  ***********  ***********  ***********  ***********  ***********  ***********\n",
                 "MINIMUM", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace sumtables_test
