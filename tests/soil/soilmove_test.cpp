// Soil movement at the nodes (SOILMOVE1, SOILMOVE2) and ZERONODES.
#include <gtest/gtest.h>

#include <vector>

#include "py_fixture.hpp"
#include "soil/soilmove.hpp"
#include "run/inputedit.hpp"

namespace {

class SoilMove : public pytest::PyFixture {
 protected:
  // The profile of pile 1: points (depth, movement 1, movement 2).
  void profile(const std::vector<std::array<double, 3>>& pts, double factor) {
    auto& A = ctx.run.arrays;
    edit_input(ctx).pileglobals.nsmv = static_cast<int>(pts.size());
    ctx.state.smovelevel.smvfac = factor;
    for (int i = 1; i <= static_cast<int>(pts.size()); ++i) {
      A.SMVPROFX(1, i) = pts[i - 1][0];
      A.SMVPROFV1(1, i) = pts[i - 1][1];
      A.SMVPROFV2(1, i) = pts[i - 1][2];
    }
  }
};

// Profile (0, 0), (120, 2) with the load-level factor 0.5; nodes every 12 in from the head
// at 0, ground line 30 in below the head.
TEST_F(SoilMove, InterpolatesTimesLoadLevelAndZeroAboveGround) {
  pile(10, 12.0, 24.0, 0.0, 30.0);
  profile({{{0.0, 0.0, 0.0}, {120.0, 2.0, -4.0}}}, 0.5);
  std::vector<double> m1(12, -7.0), m2(12, -7.0);
  trelk::soil::SOILMOVE1(ctx, 1, m1);
  trelk::soil::SOILMOVE2(ctx, 1, m2);
  for (int j = 1; j <= 3; ++j) {  // 0, 12, 24 above the ground line at 30
    EXPECT_EQ(m1[j], 0.0) << j;
    EXPECT_EQ(m2[j], 0.0) << j;
  }
  EXPECT_DOUBLE_EQ(m1[6], 0.5);   // 60 in deep
  EXPECT_DOUBLE_EQ(m2[6], -1.0);
  EXPECT_DOUBLE_EQ(m1[11], 1.0);  // on the last point
  EXPECT_EQ(m1[0], -7.0);         // element 0 is not a node
}

// Within a profile segment thinner than 1e-5 the mean of its two points; outside the
// profile 0.
TEST_F(SoilMove, ThinSegmentTakesMeanAndOutsideIsZero) {
  pile(4, 12.0);
  auto& A = ctx.run.arrays;
  A.NODEDEPTH(1, 1) = 12.0;        // above the first point
  A.NODEDEPTH(1, 2) = 30.0;        // on the first segment
  A.NODEDEPTH(1, 3) = 60.0000002;  // inside the thin segment from 60 to 60.000001
  A.NODEDEPTH(1, 4) = 90.0;
  A.NODEDEPTH(1, 5) = 130.0;       // below the last point
  profile({{{24.0, 0.0, 0.0}, {60.0, 1.0, 0.0}, {60.000001, 3.0, 0.0}, {120.0, 3.0, 0.0}}}, 0.5);
  std::vector<double> m1(6, -7.0);
  trelk::soil::SOILMOVE1(ctx, 1, m1);
  EXPECT_EQ(m1[1], 0.0);
  EXPECT_DOUBLE_EQ(m1[2], 0.5 * (6.0 / 36.0));
  EXPECT_DOUBLE_EQ(m1[3], 0.5 * 2.0);  // the mean, not the interpolation (1.4)
  EXPECT_DOUBLE_EQ(m1[4], 0.5 * 3.0);
  EXPECT_EQ(m1[5], 0.0);
}

TEST_F(SoilMove, NoProfileGivesZero) {
  pile(4, 12.0);
  std::vector<double> m1(6, -7.0);
  trelk::soil::SOILMOVE1(ctx, 1, m1);
  for (int j = 1; j <= 5; ++j) EXPECT_EQ(m1[j], 0.0);
}

TEST_F(SoilMove, ZeroNodesClearsTheNodesOfThePile) {
  pile(4, 12.0);
  std::vector<double> a(8, -7.0);
  trelk::soil::ZERONODES(ctx, 1, a);
  EXPECT_EQ(a[0], -7.0);
  for (int j = 1; j <= 5; ++j) EXPECT_EQ(a[j], 0.0);
  EXPECT_EQ(a[6], -7.0);
  std::vector<double> small(3, -7.0);  // a short array: only what it holds
  trelk::soil::ZERONODES(ctx, 1, small);
  EXPECT_EQ(small[2], 0.0);
}

}  // namespace
