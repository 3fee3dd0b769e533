// Step records of incremental and stiffness-estimation points: the banner, the record of a
// converged incremental point and the record of a point of a stiffness estimation.
#include <gtest/gtest.h>

#include <array>
#include <string>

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

// The point record of a stiffness estimation at points based on the target deflection:
// FACTOR is the level handed in; the target line on both reports.
TEST_F(PushOut, StepRecordSpatialTarget) {
  us_units(true);
  PointRow row;
  row(1) = 0.5;
  row(2) = 1.0;
  row(3) = 1.0;  // based on target deflection
  row(4) = 1.0;  // displacement X
  row(5) = 0.25;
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
