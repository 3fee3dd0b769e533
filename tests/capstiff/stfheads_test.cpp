// Heading of a stiffness estimation at points and the degree-of-freedom sections of a
// flexibility estimation.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cap_fixture.hpp"
#include "capstiff/pointfiles.hpp"
#include "capstiff/stfheads.hpp"

using namespace captest;
using trelk::capstiff::CAPSTFDOF;
using trelk::capstiff::CAPSTFHEAD;

namespace {

class StfHeads : public CapFixture {};

const std::string kTitle = "     * PILE CAP STIFFNESS ESTIMATION *";

// The STIFFPOINTS record (5X,I5,2X,1P,7(G18.8,3X)) of point i with the unit vector of d:
// G18.8 prints 0 and 1 in the fixed form F14.7 followed by four blanks.
std::string unit_record(int i, int d, int ndof) {
  std::string s = "     " + std::string(4, ' ') + std::to_string(i) + "  ";
  for (int k = 1; k <= ndof; ++k) {
    if (k > 1) s += "   ";
    s += k == d ? "     1.0000000    " : "     0.0000000    ";
  }
  return s;
}

// The RESULTTABLES placeholder of point i: (5X,I5,2X,\) with -i, 2 blanks, 0 in 18
// columns with 8 decimals, and the closing blank.
std::string placeholder_row(int i) {
  return "       " + std::string(i < 10 ? 1 : 0, ' ') + "-" + std::to_string(i) + "    " + "        0.00000000 ";
}

}  // namespace

TEST_F(StfHeads, SpatialHeadingBasisZeroMatchesTemplates) {
  CAPSTFHEAD(ctx, 0, 3);
  EXPECT_EQ(contents(kResults), fixture("head_spatial_basis0.txt"));
  EXPECT_EQ(contents(kSummary), fixture("head_spatial_basis0.txt"));
  EXPECT_EQ(contents(kTables), kTitle + "\n");
  EXPECT_EQ(contents(kRuntime), "\n" + kTitle + "\n");
}

TEST_F(StfHeads, PlanarHeadingBasisOneMatchesTemplates) {
  CAPSTFHEAD(ctx, 1, 2);
  EXPECT_EQ(contents(kResults), fixture("head_planar_basis1.txt"));
  EXPECT_EQ(contents(kSummary), fixture("head_planar_basis1.txt"));
}

// Every non-zero basis is the target deflection; the texts keep their trailing blanks.
TEST_F(StfHeads, BasisLineByValue) {
  const std::vector<std::pair<int, std::string>> cases = {{0, "     - BASED ON TOTAL APPLIED LOAD  "},
                                                          {1, "     - BASED ON TARGET DEFLECTION   "},
                                                          {7, "     - BASED ON TARGET DEFLECTION   "},
                                                          {-1, "     - BASED ON TARGET DEFLECTION   "}};
  for (const auto& [basis, line] : cases) {
    ctx.run.units.open(kResults, file(kResults), trelk::io::Access::Write);
    CAPSTFHEAD(ctx, basis, 3);
    EXPECT_EQ(lines(kResults).at(3), line) << "basis " << basis;
  }
}

// The runtime line is on disk as soon as the heading has been written.
TEST_F(StfHeads, RuntimeTitleFlushed) {
  CAPSTFHEAD(ctx, 0, 3);
  EXPECT_EQ(trelk::testutil::read_file(file(kRuntime)), "\n" + kTitle + "\n");
}

// A spatial case whose resultant is a vertical force alone: degree of freedom 1 is
// analysed, 2 to 6 are skipped, each with its status lines, unit-vector records and
// negative rows for every point.
TEST_F(StfHeads, VerticalForceAloneSkipsTwoToSix) {
  ASSERT_EQ(trelk::capstiff::open_stiffpoints(ctx), 0);
  const std::array<double, 6> load{5000.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  const int npts = 3;
  for (int d = 1; d <= 6; ++d) {
    int skip = -1;
    CAPSTFDOF(ctx, 2, d, 3, npts, 6, load, skip);
    EXPECT_EQ(skip, d == 1 ? 0 : 1) << "dof " << d;
  }

  const auto status = lines(kStatus);
  ASSERT_EQ(status.size(), 5u * npts * 2);
  for (int d = 2, k = 0; d <= 6; ++d) {
    for (int i = 1; i <= npts; ++i, k += 2) {
      EXPECT_EQ(status[k], "      DOF :     " + std::to_string(d) + " POINT :     " + std::to_string(i));
      EXPECT_EQ(status[k + 1], "    5 ANALYSIS SKIPPPED APPLIED FORCE AT CAP IS ZERO");
    }
  }

  ctx.run.units.close(kStiff);
  const auto recs = trelk::testutil::lines_of(trelk::testutil::read_file(stiff_path()));
  ASSERT_EQ(recs.size(), 5u * npts);
  for (int d = 2, k = 0; d <= 6; ++d) {
    for (int i = 1; i <= npts; ++i, ++k) EXPECT_EQ(recs[k], unit_record(i, d, 6)) << "dof " << d << " point " << i;
  }

  const auto tables = lines(kTables);
  std::vector<std::string> want = {"     CAP FLEX., 1, FORCE X"};
  const char* names[] = {"", "", "2, FORCE Y", "3, FORCE Z", "4, MOMENT X", "5, MOMENT Y", "6, MOMENT Z"};
  for (int d = 2; d <= 6; ++d) {
    want.push_back(std::string("     CAP FLEX., ") + names[d]);
    for (int i = 1; i <= npts; ++i) want.push_back(placeholder_row(i));
  }
  EXPECT_EQ(tables, want);

  const auto results = lines(kResults);
  const std::string note = "             DOF NOT CONSIDERED SINCE APPLIED FORCE AT CAP IS ZERO";
  std::vector<std::string> rwant = {"", "     DOF   : 1 (FORCE X)"};
  const char* labels[] = {"", "", "2 (FORCE Y)", "3 (FORCE Z)", "4 (MOMENT X)", "5 (MOMENT Y)", "6 (MOMENT Z)"};
  for (int d = 2; d <= 6; ++d) {
    for (const std::string& l : {std::string(), "     DOF   : " + std::string(labels[d]), std::string(), note})
      rwant.push_back(l);
  }
  EXPECT_EQ(results, rwant);
  EXPECT_EQ(trelk::testutil::lines_of(contents(kSummary)), rwant);
}

// The skip threshold is 1e-12 as a single (9.99999996e-13): 1e-12 itself is analysed.
TEST_F(StfHeads, SkipThreshold) {
  struct Case {
    double f;
    int skip;
  };
  const Case cases[] = {{1e-12, 0},  {-1e-12, 0}, {static_cast<double>(1e-12f), 0}, {9.9e-13, 1},
                        {1e-13, 1},  {-1e-13, 1}, {0.0, 1},                          {-0.0, 1},
                        {2.5e3, 0}};
  for (const Case& c : cases) {
    std::array<double, 6> load{};
    load[3] = c.f;
    int skip = -1;
    CAPSTFDOF(ctx, 2, 4, 3, 1, 6, load, skip);
    EXPECT_EQ(skip, c.skip) << "component " << c.f;
  }
}

// Planar degree of freedom 3 is the moment about Z; its placeholders have three values.
TEST_F(StfHeads, PlanarThirdIsMomentZ) {
  ASSERT_EQ(trelk::capstiff::open_stiffpoints(ctx), 0);
  const std::array<double, 3> load{100.0, 50.0, 0.0};
  int skip = 0;
  CAPSTFDOF(ctx, 2, 3, 2, 2, 3, load, skip);
  EXPECT_EQ(skip, 1);
  EXPECT_EQ(lines(kResults).at(1), "     DOF   : 3 (MOMENT Z)");
  EXPECT_EQ(lines(kTables).at(0), "     CAP FLEX., 3, MOMENT Z");
  ctx.run.units.close(kStiff);
  const auto recs = trelk::testutil::lines_of(trelk::testutil::read_file(stiff_path()));
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0], unit_record(1, 3, 3));
  EXPECT_EQ(recs[1], unit_record(2, 3, 3));
}

// Only the force-controlled section exists; a degree of freedom the model lacks has none.
TEST_F(StfHeads, OtherModeOrDofWritesNothing) {
  const std::array<double, 6> load{};
  for (auto [mode, d, ndof] : std::vector<std::array<int, 3>>{{0, 1, 6}, {1, 2, 6}, {2, 0, 6}, {2, 4, 3}, {2, 7, 6}}) {
    int skip = -1;
    CAPSTFDOF(ctx, mode, d, 3, 2, ndof, load, skip);
    EXPECT_EQ(skip, 0);
  }
  EXPECT_EQ(contents(kResults), "");
  EXPECT_EQ(contents(kTables), "");
  EXPECT_EQ(contents(kStatus), "");
}
