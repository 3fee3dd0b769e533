// Step records of incremental and stiffness-estimation points: the banner, the record of a
// converged incremental point and the record of a point of a stiffness estimation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "cap_fixture.hpp"
#include "capstiff/pushout.hpp"

using namespace captest;
using trelk::capstiff::CAPSTEPOUT;
using trelk::capstiff::PointRow;
using trelk::capstiff::PUSHBANNER;
using trelk::capstiff::PUSHOVEROUT;

namespace {

constexpr std::array<double, 6> kLoad2d = {2000.0, -500.0, 12000.0, 0.0, 0.0, 0.0};
constexpr std::array<double, 6> kDisp2d = {0.5, 0.025, -0.001, 0.0, 0.0, 0.0};
constexpr std::array<double, 6> kLoad3d = {2000.0, -500.0, 250.0, 12000.0, 0.0, -3000.0};
constexpr std::array<double, 6> kDisp3d = {0.5, 0.025, -0.125, 0.001, 0.0, -0.002};

class PushOut : public CapFixture {};

TEST_F(PushOut, Banner) {
  PUSHBANNER(ctx);
  const std::string b = "     * INCREMENTAL/PUSHOVER ANALYSIS *\n";
  EXPECT_EQ(contents(kResults), "\n\n" + b);
  EXPECT_EQ(contents(kSummary), "\n\n" + b);
  EXPECT_EQ(contents(kTables), b);
  EXPECT_EQ(contents(kRuntime), "\n" + b);
}

// Planar, kips: three values per line, MZ headed KIP-IN, loads on the reports one
// thousandth of those on RESULTTABLES.
TEST_F(PushOut, PlanarKipsMatchesTemplates) {
  us_units(true);
  PUSHOVEROUT(ctx, 2, 3, 0.75, kLoad2d, kDisp2d);
  EXPECT_EQ(contents(kResults), fixture("pushout_planar_kips_16.txt"));
  EXPECT_EQ(contents(kSummary), fixture("pushout_planar_kips_16.txt"));
  EXPECT_EQ(contents(kTables), fixture("pushout_planar_14.txt"));
}

TEST_F(PushOut, SpatialPoundsMatchesTemplates) {
  PUSHOVEROUT(ctx, 3, 12, 1.5, kLoad3d, kDisp3d);
  EXPECT_EQ(contents(kResults), fixture("pushout_spatial_16.txt"));
  EXPECT_EQ(contents(kSummary), fixture("pushout_spatial_16.txt"));
}

// A point that stopped at 71.875 % of its load: under its step line on both reports the
// mark with the percentage (F8.2 of 71.875) and the note that its loads, the kept ones
// included, are those of the level reached; the rest of the record and RESULTTABLES as for
// a complete point.
TEST_F(PushOut, PartialPointIsMarkedUnderItsStepLine) {
  us_units(true);
  PUSHOVEROUT(ctx, 2, 3, 0.75, kLoad2d, kDisp2d, 0.71875);
  const std::vector<std::string> whole = trelk::testutil::lines_of(fixture("pushout_planar_kips_16.txt"));
  ASSERT_GE(whole.size(), 2u);
  std::vector<std::string> want(whole.begin(), whole.begin() + 2);
  want.push_back("     ** PARTIAL POINT **  SOLUTION AT    71.88 % OF THE LOAD OF THE POINT");
  want.push_back(std::string(26, ' ') +
                 "ITS LOADS, THE KEPT ONES INCLUDED, AND DISPLACEMENTS ARE THOSE OF THE LEVEL REACHED");
  want.insert(want.end(), whole.begin() + 2, whole.end());
  EXPECT_EQ(lines(kResults), want);
  EXPECT_EQ(lines(kSummary), want);
  EXPECT_EQ(contents(kTables), fixture("pushout_planar_14.txt"));
}

// The lines handed for under the heading (a point's pile failures) follow the step line and
// the partial mark on both reports, before the load; RESULTTABLES does not get them.
TEST_F(PushOut, LinesUnderTheHeadingFollowTheMark) {
  us_units(true);
  const std::vector<std::string> failures = {"", "     ** WARNING **  A", "                    B"};
  PUSHOVEROUT(ctx, 2, 3, 0.75, kLoad2d, kDisp2d, 0.71875, failures);
  const std::vector<std::string> whole = trelk::testutil::lines_of(fixture("pushout_planar_kips_16.txt"));
  ASSERT_GE(whole.size(), 2u);
  std::vector<std::string> want(whole.begin(), whole.begin() + 2);
  want.push_back("     ** PARTIAL POINT **  SOLUTION AT    71.88 % OF THE LOAD OF THE POINT");
  want.push_back(std::string(26, ' ') +
                 "ITS LOADS, THE KEPT ONES INCLUDED, AND DISPLACEMENTS ARE THOSE OF THE LEVEL REACHED");
  want.insert(want.end(), failures.begin(), failures.end());
  want.insert(want.end(), whole.begin() + 2, whole.end());
  EXPECT_EQ(lines(kResults), want);
  EXPECT_EQ(lines(kSummary), want);
  EXPECT_EQ(contents(kTables), fixture("pushout_planar_14.txt"));
}

// The point row of a level 0.5 based on the target deflection of displacement X.
PointRow target_row() {
  PointRow row;
  row(1) = 0.5;
  row(2) = 1.0;
  row(3) = 1.0;  // based on target deflection
  row(4) = 1.0;  // displacement X
  row(5) = 0.25;
  return row;
}

// A point whose last allowed run was accepted outside the tolerance: the warning with the
// value reached, its target and the error (|0.15 - 0.125| / 0.125 = 20 %) under the target
// line of both reports, and which of its runs the point reports; nothing else changes.
TEST_F(PushOut, StepRecordOfATargetNotReached) {
  us_units(true);
  const PointRow row = target_row();
  auto& th = ctx.state.targethist;
  th.THMISSED = 1;
  th.THDOF = 1;
  th.THACHIEVED = 0.15;
  th.THTARGET = 0.125;
  th.THLOADF = 1.25;
  th.THEND = {4, 0, 0, 0.0};  // the fourth run of the point, its run nearest the target
  CAPSTEPOUT(ctx, 2, 3, 1, 0.5, 0.15, 0.125, row, kLoad3d, kDisp3d);
  const std::string warning =
      "     ** WARNING **  TARGET NOT REACHED, VALUE REACHED =      0.15000 IN , TARGET =      0.12500 IN , "
      "ERROR(%) =    20.0000";
  const std::string reported =
      "     ** WARNING **  THE POINT REPORTS ITS RUN NEAREST THE TARGET, ITER 3 AT LOAD FACTOR     1.25000";
  const auto r = lines(kResults);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0], "       DISPLACEMENT X,  TARGET =      0.12500 IN , COMPUTED =      0.15000 IN ");
  EXPECT_EQ(r[1], warning);
  EXPECT_EQ(r[2], reported);
  EXPECT_EQ(r[3].substr(0, 7), "   LOAD");
  const auto s = lines(kSummary);
  ASSERT_EQ(s.size(), 7u);
  EXPECT_EQ(s[3], warning);
  EXPECT_EQ(s[4], reported);
  EXPECT_EQ(contents(kTables), fixture("capstep_spatial_14.txt"));
}

// A point whose accepted run has a negative factor says under its target line that the
// load was reversed, with the factor: the whole load, or the controlled component alone
// when only it is scaled. A factor of 0 or above, or a point based on the total applied
// load (no target, its factor the level), says nothing.
struct ReversedCase {
  const char* name;
  double factor;
  int dofonly;
  double basis;
  const char* said;  // the line under the target line, or nullptr
};

class ReversedLoad : public CapFixture, public ::testing::WithParamInterface<ReversedCase> {};

TEST_P(ReversedLoad, SaidUnderTheTargetLine) {
  const ReversedCase& c = GetParam();
  us_units(true);
  PointRow row = target_row();
  row(3) = c.basis;
  auto& th = ctx.state.targethist;
  th.THLOADF = c.factor;
  th.THDOFONLY = c.dofonly;
  CAPSTEPOUT(ctx, 2, 3, 1, 0.5, 0.125, 0.125, row, kLoad3d, kDisp3d);
  for (int ch : {kResults, kSummary}) {
    const auto l = lines(ch);
    if (c.said == nullptr) {
      for (const std::string& x : l) EXPECT_EQ(x.find("REVERSED"), std::string::npos) << ch;
      continue;
    }
    const auto load = std::find_if(l.begin(), l.end(), [](const std::string& x) { return x.rfind("   LOAD ", 0) == 0; });
    ASSERT_NE(load, l.end()) << ch;
    ASSERT_NE(load, l.begin()) << ch;
    EXPECT_EQ(*(load - 1), c.said) << ch;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Factors, ReversedLoad,
    ::testing::Values(ReversedCase{"whole_load", -0.66497, 0, 1.0,
                                   "     ** WARNING **  LOAD REVERSED: LOAD FACTOR =    -0.66497 , THE LOAD OF THE "
                                   "POINT ACTS IN THE OPPOSITE SENSE"},
                      ReversedCase{"controlled_component", -1.25, 1, 1.0,
                                   "     ** WARNING **  LOAD REVERSED: LOAD FACTOR =    -1.25000 , THE CONTROLLED "
                                   "LOAD COMPONENT ACTS IN THE OPPOSITE SENSE"},
                      ReversedCase{"zero", 0.0, 0, 1.0, nullptr}, ReversedCase{"positive", 0.8, 0, 1.0, nullptr},
                      ReversedCase{"total_load_basis", -0.5, 0, 0.0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The point record of a stiffness estimation at points based on the target deflection:
// FACTOR is the level handed in; the target line on both reports.
TEST_F(PushOut, StepRecordSpatialTarget) {
  us_units(true);
  const PointRow row = target_row();
  CAPSTEPOUT(ctx, 2, 3, 1, 0.5, 0.124, 0.125, row, kLoad3d, kDisp3d);
  EXPECT_EQ(contents(kSummary), fixture("capstep_spatial_18.txt"));
  EXPECT_EQ(contents(kResults), fixture("capstep_spatial_16.txt"));
  EXPECT_EQ(contents(kTables), fixture("capstep_spatial_14.txt"));
}

// Based on the total applied load: no target line; planar, three values.
TEST_F(PushOut, StepRecordPlanarTotalLoad) {
  PointRow row;
  row(1) = 0.25;
  CAPSTEPOUT(ctx, 1, 2, 1, 0.25, 0.0, 0.0, row, kLoad2d, kDisp2d);
  const auto r = lines(kResults);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], "   LOAD        2000.00       -500.000        12000.0 ");
  EXPECT_EQ(r[1], "   DISP        0.50000      0.0250000   -1.00000E-03 ");
  const auto s = lines(kSummary);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[1], "       N:    1  FACTOR :    0.2500");
}

}  // namespace
