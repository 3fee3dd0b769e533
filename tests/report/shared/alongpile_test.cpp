/*
 * Tests the shared along-pile report routines: ENVSELECT chooses which of the 29 result quantities
 * a table shows, ENVHEADER writes column headings on a channel chosen by the heading kind,
 * ENVDEPTHROW writes one row per printed node, and ENVCOLSEL writes a compact block on channel 14.
 * Each test fills the fixture's NodeTable T, where node k sits in row k + 4, calls one routine and
 * compares the text read back from the channel. The last test runs the channel 14 and channel 16
 * tasks together under OpenMP and expects the same files as a serial run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "io/fieldread.hpp"
#include "report/shared/alongpile.hpp"
#include "report/spatial/report_fixture.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
using namespace trelk::report;

namespace {

using testutil::lines_of;

class AlongPile : public testreport::ReportFixture {
 protected:
  // Sets each listed quantity to 1 and leaves the rest at the default that the tests treat as
  // unselected.
  ColFlags only(std::initializer_list<int> qs) {
    ColFlags f;
    for (int q : qs) f(q) = 1;
    return f;
  }
  NodeTable T;
};

// The selected quantities of a flag set.
std::vector<int> selected(const ColFlags& f) {
  // Counts any positive flag as selected, so a flag of 2 is listed like a 1, in ascending order to
  // match the expected vectors.
  std::vector<int> out;
  for (int q = 1; q <= 29; ++q) {
    if (f(q) > 0) out.push_back(q);
  }
  return out;
}

// Inclusive range without the listed quantities; range(1, 25, {1, 5, 6, 7, 8, 18}) gives the 19
// quantities 2-4, 9-17 and 19-25.
std::vector<int> range(int a, int b, std::initializer_list<int> minus = {}) {
  std::vector<int> out;
  for (int q = a; q <= b; ++q) {
    bool drop = false;
    for (int m : minus) drop = drop || m == q;
    if (!drop) out.push_back(q);
  }
  return out;
}

}  // namespace

// ENVSELECT: the source of the flags, then the rules that remove quantities.
TEST_F(AlongPile, SelectRules) {
  for (int q = 1; q <= 25; ++q) {
    // Odd quantities get 1 and even ones get 2 in load case 2, so a 2 must also select; the two
    // envelope selections cover 1-10 and 20-25.
    edit_input(*ctx).caseset.lcase(2).resultsel(q) = (q % 2) ? 1 : 2;  // a 2 selects like a 1
    edit_input(*ctx).caseset.lcomb(3).resultsel(q) = 1;
    edit_input(*ctx).runcount.envcasesel(q) = q <= 10 ? 1 : 0;
    edit_input(*ctx).runcount.envcombsel(q) = q >= 20 ? 1 : 0;
  }
  struct Case {
    const char* what;
    int caseno, comb, flag, usercurve, axvar, model;
    std::vector<int> want;
  };
  // Taken together the expectations show that a load case drops 24 and 25, a positive user curve
  // or no axial variation drops 1, 5, 6, 7, 8 and 18 (a curve of -1 does not), and the planar
  // model keeps only its own quantities.
  const std::vector<Case> cases = {
      {"load case", 2, 0, 0, 0, 1, 3, range(1, 23)},
      {"combination", 3, 3, 0, -1, 1, 3, range(1, 25)},
      {"user curve", 3, 3, 0, 4, 1, 3, range(1, 25, {1, 5, 6, 7, 8, 18})},
      {"no axial variation", 2, 0, 0, 0, 0, 3, range(1, 23, {1, 5, 6, 7, 8, 18})},
      {"planar combination", 3, 3, 0, 0, 1, 2, {1, 2, 5, 6, 9, 12, 15, 18, 19, 20, 22, 24, 25}},
      {"planar load case", 2, 0, 0, 0, 1, 2, {1, 2, 5, 6, 9, 12, 15, 18, 19, 20, 22}},
      {"case envelope", 7, 0, 1, 0, 1, 3, range(1, 10)},
      {"combination envelope", 9, 4, 1, 0, 1, 3, range(20, 25)},
      {"index outside the cases", 0, 0, 0, 0, 1, 3, {}},
      {"index outside the combinations", 101, 1, 0, 0, 1, 3, {}},
  };
  for (const Case& c : cases) {
    ctx->state.casecount.caseno = c.caseno;
    ctx->state.casecount.combno = c.comb;
    ColFlags f;
    // Every flag starts at 7, so the checks below also prove that ENVSELECT writes every flag,
    // including the unselected ones.
    f.fill(7);
    // ENVSELECT returns the combination number it was given.
    EXPECT_EQ(ENVSELECT(*ctx, c.flag, c.usercurve, c.axvar, c.model, f), c.comb) << c.what;
    EXPECT_EQ(selected(f), c.want) << c.what;
    // Quantities 26 to 29 are never selected, whatever the source.
    for (int q = 26; q <= 29; ++q) EXPECT_EQ(f(q), 0) << c.what;
  }
}

// Kind 0: a blank line, three heading rows and the row of asterisks; the first selected
// cell ends in column 25, above the values of ENVDEPTHROW. A flag of 2 selects.
TEST_F(AlongPile, HeaderOfOnePilesTable) {
  // US customary with kips, so the depth unit is FT and the moment unit is KIP-IN.
  units(1, 1);
  ColFlags f = only({9});
  f(2) = 2;
  ENVHEADER(*ctx, 3, 0, f);
  const std::vector<std::string> l = lines_of(text(16));
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[0], " ");
  //                  "  " " " depth cell   " "  " " cell 2       " "  " " cell 9       " "  PRTEOL
  EXPECT_EQ(l[1], std::string("  ") + " " + "     x    " + " " + " " + "  DISPL.  " + " " + " " + "  MOMENT  " + " " + " ");
  EXPECT_EQ(l[2], std::string("  ") + " " + "          " + " " + " " + "   y-DIR  " + " " + " " + "   z-DIR  " + " " + " ");
  EXPECT_EQ(l[3], std::string("  ") + " " + "    FT    " + " " + " " + "    IN    " + " " + " " + "  KIP-IN  " + " " + " ");
  EXPECT_EQ(l[4], std::string("  ") + " " + "**********" + " " + " " + "**********" + " " + " " + "**********" + " " + " ");
  // A zero-based index of 17 is column 18: a 2-space lead, 1 space, the 10-wide depth cell and 2
  // spaces put the first value cell at columns 16 to 25.
  EXPECT_EQ(l[1].find("DISPL.") + 1, 18u);  // "  DISPL.  " in columns 16 to 25
  EXPECT_EQ(l[1].substr(15, 10), "  DISPL.  ");
}

// The pile-column kinds and their channels; with every flag 0 the rows keep their lead-in.
TEST_F(AlongPile, HeaderKindsAndChannels) {
  // SI units, so the axial force unit below is KN.
  units(2, 0);
  const ColFlags none;
  ENVHEADER(*ctx, 3, 1, none);
  ENVHEADER(*ctx, 3, 2, only({18}));
  ENVHEADER(*ctx, 3, 3, only({18}));
  ENVHEADER(*ctx, 3, 4, none);
  ENVHEADER(*ctx, 3, 0, none);
  // Each pile cell is 6 wide between single spaces; kinds 1 and 2 indent it by 3 and kinds 3 and 4
  // by 7.
  const std::string pile = std::string(" ") + " PILE " + " ";
  const std::string blank = std::string(" ") + "      " + " ";
  const std::string stars = std::string(" ") + "******" + " ";
  const std::string axial = std::string(" ") + " AXIAL F. " + " ";
  // Channel 18 holds kind 1 (five lines ending in asterisks), then kind 4 (four lines with no
  // asterisk row).
  const std::vector<std::string> k1_k4 = {" ",
                                          "   " + pile + " ",
                                          "   " + blank + " ",
                                          "   " + blank + " ",
                                          "   " + stars + " ",
                                          " ",
                                          "       " + pile + " ",
                                          "       " + blank + " ",
                                          "       " + blank + " "};
  EXPECT_EQ(lines_of(text(18)), k1_k4);
  const std::vector<std::string> k2 = {" ", "   " + pile + axial + " ",
                                       "   " + blank + std::string(" ") + "   x-DIR  " + " " + " ",
                                       "   " + blank + std::string(" ") + "     KN   " + " " + " ",
                                       "   " + stars + std::string(" ") + "**********" + " " + " "};
  EXPECT_EQ(lines_of(text(30)), k2);
  const std::vector<std::string> l16 = lines_of(text(16));
  // Four lines from kind 3, then five from kind 0.
  ASSERT_EQ(l16.size(), 9u);
  EXPECT_EQ(l16[1], "       " + pile + axial + " ");
  EXPECT_EQ(l16[4], " ");
  EXPECT_EQ(l16[5], std::string("  ") + " " + "     x    " + " " + " ");
  // With no selected column, the empty second heading row keeps only its 15-character lead-in.
  EXPECT_EQ(l16[6], std::string(15, ' '));
  EXPECT_EQ(l16[7], std::string("  ") + " " + "     M    " + " " + " ");
  EXPECT_EQ(l16[8], std::string("  ") + " " + "**********" + " " + " ");
}

// Rows of nodes 0, m, 2m, ... up to n: the node distance (feet) and the selected values,
// forces in kips; tiny values print as 0.
TEST_F(AlongPile, DepthRowsByNodeInterval) {
  units(1, 1);
  const int n = 10;
  for (int k = 0; k <= n; ++k) {
    T(k + 4, 2) = 0.05 * (10 - k) + 0.001;
    T(k + 4, 9) = 1000.0 * k;
  }
  // Rows 3 and 15 lie outside nodes 0 to 10 and must never print.
  T(3, 2) = T(15, 2) = 5.0;  // outside nodes 0 to n
  // Row 7 is node 3: its moment of 3.6e6 LBS-IN prints as 3600.0 KIP-IN.
  T(7, 9) = 3.6e6;
  T(8, 2) = 1e-60;  // node 4
  struct Case {
    int m;
    std::vector<int> nodes;
  };
  // A step above n prints node 0 and node n; a step of 3 or 4 stops at the last multiple below 10;
  // a step of 0 or less prints node 0 alone.
  const std::vector<Case> cases = {
      {3, {0, 3, 6, 9}}, {20, {0, 10}}, {10, {0, 10}}, {0, {0}}, {-2, {0}}, {4, {0, 4, 8}},
  };
  for (const Case& c : cases) {
    ctx->run.units.open(16, testutil::channel_path(dir_, 16, ".txt"), io::Access::Write);
    // With an increment of 12.0 inches each node adds 1 ft, so the distance read below equals the
    // node number.
    ENVDEPTHROW(*ctx, only({2, 9}), n + 4, c.m, 3, 12.0, T);
    const std::vector<std::string> rows = lines_of(text(16));
    ASSERT_EQ(rows.size(), c.nodes.size()) << c.m;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // One space and three 12-wide cells: the distance, quantity 2 and quantity 9.
      ASSERT_EQ(rows[i].size(), 37u);
      double d = -1.0;
      ASSERT_TRUE(io::read_real_field(rows[i], 2, 13, d));
      EXPECT_EQ(d, c.nodes[i]) << c.m;
    }
  }
  ctx->run.units.open(16, testutil::channel_path(dir_, 16, ".txt"), io::Access::Write);
  ENVDEPTHROW(*ctx, only({2, 9}), n + 4, 4, 3, 12.0, T);
  // Node 4: quantity 2 of 1e-60 prints 0.0000, and 4000 LBS-IN prints as 4.0000.
  EXPECT_EQ(lines_of(text(16))[1], std::string(" ") + "      4.0000" + "      0.0000" + "      4.0000");
  ctx->run.units.open(16, testutil::channel_path(dir_, 16, ".txt"), io::Access::Write);
  ENVDEPTHROW(*ctx, only({2, 9}), n + 4, 3, 3, 12.0, T);
  const std::vector<std::string> rows = lines_of(text(16));
  // Node 3: 0.05 * 7 + 0.001 = 0.3510.
  EXPECT_EQ(rows[1], std::string(" ") + "      3.0000" + "      0.3510" + "      3600.0");
  EXPECT_EQ(rows[2], std::string(" ") + "      6.0000" + "      0.2010" + "      6.0000");
  EXPECT_EQ(rows[0], std::string(" ") + "      0.0000" + "      0.5010" + "      0.0000");
}

// Every flag 0: rows of the node distance alone; L below 4: nothing.
TEST_F(AlongPile, DepthRowsWithoutColumns) {
  units(2, 0);
  // Last row 6 means nodes 0 to 2 at 0.3 m apart.
  ENVDEPTHROW(*ctx, ColFlags{}, 6, 1, 3, 0.3, T);
  // A last row of 3 is below the first node row, so nothing is written.
  ENVDEPTHROW(*ctx, only({1}), 3, 1, 3, 0.3, T);
  EXPECT_EQ(lines_of(text(16)),
            (std::vector<std::string>{"       0.0000", "       0.3000", "       0.6000"}));
}

// The compact block: the flag record, then every node with the distance and the flagged
// values in internal units; magnitudes below 1e-50 as 0.
TEST_F(AlongPile, CompactBlock) {
  units(1, 1);
  for (int q = 1; q <= 29; ++q) T(4, q) = q;
  T(5, 1) = 1e-60;
  T(5, 9) = -2.5e6;
  T(5, 29) = 1.0;
  // Rows 4 and 5 are nodes 0 and 1, with increment 12.0 for a combination of model 3.
  ENVCOLSEL(*ctx, 5, 0, 1, 2, 3, 12.0, T);  // a combination, two nodes
  const std::vector<std::string> l = lines_of(text(14));
  ASSERT_EQ(l.size(), 3u);
  // Ten columns for the count 29, then one 5-wide flag per quantity, all 1 here.
  std::string flags = "        29";
  for (int q = 1; q <= 29; ++q) flags += "    1";
  EXPECT_EQ(l[0], flags);
  // A 6-space lead, the distance and 29 values, each 16 wide.
  ASSERT_EQ(l[2].size(), 6u + 30 * 16);
  // Node 1's distance stays 12 inches and the moment stays -2.5e6 below, although kips are on: the
  // block keeps internal units.
  EXPECT_EQ(l[2].substr(0, 6 + 16 * 2), std::string(6, ' ') + "   12.000000    " + "   0.0000000    ");
  EXPECT_EQ(l[2].substr(6 + 16 * 9, 16), "  -2500000.0    ");
  EXPECT_EQ(l[2].substr(6 + 16 * 29, 16), "   1.0000000    ");
  EXPECT_EQ(l[1].substr(6 + 16 * 25, 16), "   25.000000    ");
}

// Which columns the compact block keeps: the flag record tells, and the rows follow it.
TEST_F(AlongPile, CompactBlockColumns) {
  units(2, 0);
  struct Case {
    int usercurve, axvar, comb, model;
    std::vector<int> off;
  };
  const std::vector<Case> cases = {
      {0, 1, 1, 3, {}},
      {0, 1, 0, 3, {24, 25}},
      {2, 1, 1, 3, {1, 5, 6, 7, 8, 18}},
      {0, 0, 0, 3, {1, 5, 6, 7, 8, 18, 24, 25}},
      {0, 1, 1, 2, {3, 4, 7, 8, 10, 11, 13, 14, 16, 17, 21, 23, 27, 29}},
  };
  for (const Case& c : cases) {
    ctx->run.units.open(14, testutil::channel_path(dir_, 14, ".txt"), io::Access::Write);
    ENVCOLSEL(*ctx, 4, c.usercurve, c.axvar, c.comb, c.model, 1.0, T);
    const std::vector<std::string> l = lines_of(text(14));
    ASSERT_EQ(l.size(), 2u);
    int count = 0;
    // Columns 1-10 hold the count; flag q sits in columns 11 + 5(q - 1) to 15 + 5(q - 1).
    ASSERT_TRUE(io::read_int_field(l[0], 1, 10, count));
    EXPECT_EQ(count, 29);
    int kept = 0;
    for (int q = 1; q <= 29; ++q) {
      int f = -1;
      ASSERT_TRUE(io::read_int_field(l[0], 11 + 5 * (q - 1), 15 + 5 * (q - 1), f));
      bool off = false;
      for (int o : c.off) off = off || o == q;
      EXPECT_EQ(f, off ? 0 : 1) << q;
      kept += f;
    }
    // Only the kept quantities are written, so the row is 6 + 16 * (kept + 1) wide, the extra cell
    // being the distance.
    EXPECT_EQ(l[1].size(), 6u + 16u * static_cast<std::size_t>(kept + 1));
  }
}

// The two tasks of a pile run at the same time: the compact block on RESULTTABLES and the
// heading and rows on RESULTSFILE. Both files come out as when the tasks run one after
// the other.
TEST_F(AlongPile, TwoTasksAtOnceWriteWhatOneWrites) {
  units(1, 1);
  // 201 nodes of distinct values give long enough output for the two tasks to overlap.
  for (int k = 0; k <= 200; ++k) {
    for (int q = 1; q <= 29; ++q) T(k + 4, q) = (k + 1) * 1.37e3 * q - 5.0e4;
  }
  const ColFlags f = only({1, 2, 9, 12, 18, 19});
  auto task_a = [&] {
    for (int i = 0; i < 20; ++i) ENVCOLSEL(*ctx, 204, 0, 1, 1, 3, 6.0, T);
  };
  auto task_b = [&] {
    for (int i = 0; i < 20; ++i) {
      ENVHEADER(*ctx, 3, 0, f);
      ENVDEPTHROW(*ctx, f, 204, 1, 3, 6.0, T);
    }
  };
  // Serial reference first; both channels are then reopened for writing before the concurrent run.
  task_a();
  task_b();
  const std::string serial14 = text(14), serial16 = text(16);
  ctx->run.units.open(14, testutil::channel_path(dir_, 14, ".txt"), io::Access::Write);
  ctx->run.units.open(16, testutil::channel_path(dir_, 16, ".txt"), io::Access::Write);
#pragma omp parallel sections num_threads(2)
  {
#pragma omp section
    task_a();
#pragma omp section
    task_b();
  }
  EXPECT_EQ(text(14), serial14);
  EXPECT_EQ(text(16), serial16);
}
