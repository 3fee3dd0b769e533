// The cap increments that the pile solutions cannot resolve: the pile tolerance for the
// translations, and for the rotations the pile tolerance over the largest of the pile-head
// distances from the cap origin and the increment lengths of the piles' types.
#include "analysis/capresolution.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/context.hpp"
#include "model/modelarrays.hpp"

namespace {

using trelk::analysis::cap_resolution;

class Resolution : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    trelk::model::ALLOCMODEL(ctx, status);
    ASSERT_EQ(status, 0);
    ctx.state.pilecase.piletol = 1e-7;
    ctx.run.numconst.npiles = 2;
    auto& A = ctx.run.arrays;
    A.PILEPROP(1) = A.PILEPROP(2) = 1;
    ctx.tables.piletypes.PTINCLEN(1) = 0.25;
    A.PILEX(1) = 0.0, A.PILEY(1) = -0.762, A.PILEZ(1) = 0.762;
    A.PILEX(2) = 0.0, A.PILEY(2) = 0.762, A.PILEZ(2) = 0.762;
  }
  void TearDown() override {
    int status = 0;
    trelk::model::FREEMODEL(ctx, status);
  }
  trelk::RunContext ctx;
};

// Spatial: the heads lie 0.762 sqrt(2) = 1.0776 m from the origin.
TEST_F(Resolution, SpatialRotationOverTheFarthestHead) {
  const auto r = cap_resolution(ctx, false);
  EXPECT_EQ(r.disp, 1e-7);
  EXPECT_DOUBLE_EQ(r.rot, 1e-7 / (0.762 * std::sqrt(2.0)));
}

// Planar: the Z coordinates do not count (a planar row has none); the heads lie 0.762 m
// from the origin.
TEST_F(Resolution, PlanarHeadsInTheirPlane) {
  ctx.run.arrays.PILEZ(1) = ctx.run.arrays.PILEZ(2) = 99.0;
  const auto r = cap_resolution(ctx, true);
  EXPECT_EQ(r.disp, 1e-7);
  EXPECT_DOUBLE_EQ(r.rot, 1e-7 / 0.762);
}

// A single pile under the origin: the rotation that turns one increment of the pile by the
// tolerance.
TEST_F(Resolution, PileAtTheOriginTakesItsIncrement) {
  ctx.run.numconst.npiles = 1;
  ctx.run.arrays.PILEY(1) = ctx.run.arrays.PILEZ(1) = 0.0;
  const auto r = cap_resolution(ctx, false);
  EXPECT_DOUBLE_EQ(r.rot, 1e-7 / 0.25);
}

// No pile tolerance, or no piles: no floor.
TEST_F(Resolution, NoToleranceNoFloor) {
  ctx.state.pilecase.piletol = 0.0;
  auto r = cap_resolution(ctx, false);
  EXPECT_EQ(r.disp, 0.0);
  EXPECT_EQ(r.rot, 0.0);
  ctx.state.pilecase.piletol = 1e-7;
  ctx.run.numconst.npiles = 0;
  r = cap_resolution(ctx, false);
  EXPECT_EQ(r.disp, 1e-7);
  EXPECT_EQ(r.rot, 0.0);
}

}  // namespace
