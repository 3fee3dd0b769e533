#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/context.hpp"
#include "model/modelarrays.hpp"
#include "report/common/envelope.hpp"

using namespace trelk;
using namespace trelk::report;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One comparison of the rule: kept value, candidate, the value kept afterwards.
struct Step {
  double kept, cand, want;
};

bool same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

TEST(EnvelopeRule, MaximumIsStrictAndSigned) {
  const std::vector<Step> cases = {
      {-0.0, +0.0, -0.0},   // equal values: the kept one stays, sign and all
      {+0.0, -0.0, +0.0},
      {1.0, 2.0, 2.0},
      {-5.0, -3.0, -3.0},   // signed, not by magnitude
      {3.0, -7.0, 3.0},
      {1.0, kNaN, 1.0},     // a NaN candidate never wins
      {kNaN, 5.0, kNaN},    // a kept NaN is never replaced
      {-1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
  };
  for (const Step& c : cases) {
    double k = c.kept;
    ENVMAX(k, c.cand);
    EXPECT_TRUE(same(k, c.want)) << c.kept << " vs " << c.cand;
  }
}

TEST(EnvelopeRule, MinimumIsStrictAndSigned) {
  const std::vector<Step> cases = {
      {+0.0, -0.0, +0.0}, {-0.0, +0.0, -0.0}, {1.0, 2.0, 1.0},   {-5.0, -7.0, -7.0},
      {3.0, -7.0, -7.0},  {1.0, kNaN, 1.0},   {kNaN, -5.0, kNaN},
  };
  for (const Step& c : cases) {
    double k = c.kept;
    ENVMIN(k, c.cand);
    EXPECT_TRUE(same(k, c.want)) << c.kept << " vs " << c.cand;
  }
}

// 5.0, 3.0, 3.0 at depths 0, 2, 4: the first 3.0 keeps the minimum with its depth.
TEST(EnvelopeRule, MinimumLocationOnTiesStaysWithTheFirst) {
  const double v[] = {5.0, 3.0, 3.0};
  const double d[] = {0.0, 2.0, 4.0};
  double kept = v[0], at = d[0];
  for (int i = 1; i < 3; ++i) ENVMINLOC(kept, v[i], at, d[i]);
  EXPECT_EQ(kept, 3.0);
  EXPECT_EQ(at, 2.0);
}

// The three location forms move their locations with the value, and only then.
TEST(EnvelopeRule, LocationFormsMoveTogether) {
  double kept = 1.0;
  int item = 1;
  double depth = 0.5;
  ENVMAXLOC(kept, 1.0, item, 7, depth, 9.0);  // tie: nothing moves
  EXPECT_EQ(kept, 1.0);
  EXPECT_EQ(item, 1);
  EXPECT_EQ(depth, 0.5);
  ENVMAXLOC(kept, 4.0, item, 3, depth, 2.5);
  EXPECT_EQ(kept, 4.0);
  EXPECT_EQ(item, 3);
  EXPECT_EQ(depth, 2.5);
  ENVMINLOC(kept, kNaN, item, 9, depth, 9.0);
  EXPECT_EQ(kept, 4.0);
  EXPECT_EQ(item, 3);
  ENVMINLOC(kept, -1.0, item, 4, depth, 6.0);
  EXPECT_EQ(kept, -1.0);
  EXPECT_EQ(item, 4);
  EXPECT_EQ(depth, 6.0);

  int loc = 2;
  double k2 = 10.0;
  ENVMAXLOC(k2, 10.0, loc, 5);
  EXPECT_EQ(loc, 2);
  ENVMINLOC(k2, 9.0, loc, 5);
  EXPECT_EQ(loc, 5);
  EXPECT_EQ(k2, 9.0);
}

// The two steps of ENVMINMAX compare with their own kept values: a scan from a seeded
// start finds both extremes and their first depths; a NaN first value stays in both.
TEST(EnvelopeRule, MinMaxScan) {
  const double v[] = {2.0, -1.0, 4.0, -1.0, 4.0, 3.0};
  double mn = v[0], mx = v[0], dmn = 0.0, dmx = 0.0;
  for (int k = 1; k < 6; ++k) ENVMINMAX(mn, mx, v[k], dmn, dmx, 10.0 * k);
  EXPECT_EQ(mn, -1.0);
  EXPECT_EQ(dmn, 10.0);
  EXPECT_EQ(mx, 4.0);
  EXPECT_EQ(dmx, 20.0);

  double a = kNaN, b = kNaN, da = 0.0, db = 0.0;
  for (int k = 1; k < 6; ++k) ENVMINMAX(a, b, v[k], da, db, 10.0 * k);
  EXPECT_TRUE(std::isnan(a));
  EXPECT_TRUE(std::isnan(b));
  EXPECT_EQ(da, 0.0);
  EXPECT_EQ(db, 0.0);
}

class ZeroEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    model::ALLOCMODEL(*ctx, status);
    ASSERT_EQ(status, 0);
  }
  void TearDown() override {
    int status = 0;
    model::FREEMODEL(*ctx, status);
  }
  std::unique_ptr<RunContext> ctx = std::make_unique<RunContext>();
};

// Piles 1 to n of every envelope are cleared in every slot; slot n + 1, the current
// values and the envelope counter keep what they held.
TEST_F(ZeroEnv, ClearsPilesOneToNOnly) {
  const int n = 3;
  ctx->run.numconst.npiles = n;
  ctx->state.casecount.envcount = 7;
  model::ModelArrays& a = ctx->run.arrays;
  for (int p = 1; p <= n + 1; ++p) {
    for (int s = 1; s <= model::kNodeSlots; ++s) {
      for (int q = 1; q <= model::kNodeQuantities; ++q) {
        a.NODERES(p, s, q) = 1.0;
        a.NODERESA(p, s, q) = -2.0 - q;
        a.NODERESB(p, s, q) = 3.0 + s;
      }
    }
    for (int i = 1; i <= model::kHeadValues; ++i) {
      a.PHEADVAL1(p, i) = a.PHEADVAL2(p, i) = 4.0;
      a.PHEADMAX1(p, i) = a.PHEADMIN1(p, i) = a.PHEADMAX2(p, i) = a.PHEADMIN2(p, i) = 5.0 + i;
    }
  }
  for (int i = 1; i <= 6; ++i) {
    ctx->state.capenv.CAPPMAX(i) = ctx->state.capenv.CAPUMAX(i) = 1.0;
    ctx->state.capenv.CAPPMIN(i) = ctx->state.capenv.CAPUMIN(i) = -1.0;
  }

  ZEROENV(*ctx);

  for (int p = 1; p <= n + 1; ++p) {
    const bool cleared = p <= n;
    for (int s = 1; s <= model::kNodeSlots; ++s) {
      for (int q = 1; q <= model::kNodeQuantities; ++q) {
        ASSERT_EQ(a.NODERESA(p, s, q), cleared ? 0.0 : -2.0 - q) << p << " " << s << " " << q;
        ASSERT_EQ(a.NODERESB(p, s, q), cleared ? 0.0 : 3.0 + s) << p << " " << s << " " << q;
        ASSERT_EQ(a.NODERES(p, s, q), 1.0);
      }
    }
    for (int i = 1; i <= model::kHeadValues; ++i) {
      const double want = cleared ? 0.0 : 5.0 + i;
      EXPECT_EQ(a.PHEADMAX1(p, i), want);
      EXPECT_EQ(a.PHEADMIN1(p, i), want);
      EXPECT_EQ(a.PHEADMAX2(p, i), want);
      EXPECT_EQ(a.PHEADMIN2(p, i), want);
      EXPECT_EQ(a.PHEADVAL1(p, i), 4.0);
      EXPECT_EQ(a.PHEADVAL2(p, i), 4.0);
    }
  }
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(ctx->state.capenv.CAPPMAX(i), 0.0);
    EXPECT_EQ(ctx->state.capenv.CAPUMAX(i), 0.0);
    EXPECT_EQ(ctx->state.capenv.CAPPMIN(i), 0.0);
    EXPECT_EQ(ctx->state.capenv.CAPUMIN(i), 0.0);
  }
  EXPECT_EQ(ctx->state.casecount.envcount, 7);
}

// No piles: only the cap envelope is cleared; the largest pile count reaches the last pile.
TEST_F(ZeroEnv, PileCountBounds) {
  model::ModelArrays& a = ctx->run.arrays;
  a.NODERESA(1, 1, 1) = 9.0;
  a.NODERESB(model::kMaxPiles, model::kNodeSlots, model::kNodeQuantities) = 9.0;
  a.NODERESB(model::kPileSlots, 1, 1) = 9.0;
  ctx->state.capenv.CAPUMIN(6) = 2.0;
  ctx->run.numconst.npiles = 0;
  ZEROENV(*ctx);
  EXPECT_EQ(a.NODERESA(1, 1, 1), 9.0);
  EXPECT_EQ(ctx->state.capenv.CAPUMIN(6), 0.0);
  ctx->run.numconst.npiles = model::kMaxPiles;
  ZEROENV(*ctx);
  EXPECT_EQ(a.NODERESA(1, 1, 1), 0.0);
  EXPECT_EQ(a.NODERESB(model::kMaxPiles, model::kNodeSlots, model::kNodeQuantities), 0.0);
  EXPECT_EQ(a.NODERESB(model::kPileSlots, 1, 1), 9.0);
}

// The planar reset: the first three cap values; with piles, head values 1 to 7 and node
// quantities 1 to 8 of piles 1 to n; nothing else.
TEST_F(ZeroEnv, PlanarResetClearsThePlanarValuesOnly) {
  model::ModelArrays& a = ctx->run.arrays;
  const int n = 2;
  for (int p = 1; p <= n + 1; ++p) {
    for (int s = 1; s <= model::kNodeSlots; ++s)
      for (int q = 1; q <= model::kNodeQuantities; ++q) a.NODERESA(p, s, q) = a.NODERESB(p, s, q) = 3.0;
    for (int i = 1; i <= model::kHeadValues; ++i)
      a.PHEADMAX1(p, i) = a.PHEADMIN1(p, i) = a.PHEADMAX2(p, i) = a.PHEADMIN2(p, i) = 5.0;
  }
  for (int i = 1; i <= 6; ++i) ctx->state.capenv.CAPPMAX(i) = ctx->state.capenv.CAPUMAX(i) = ctx->state.capenv.CAPPMIN(i) =
      ctx->state.capenv.CAPUMIN(i) = 1.0;
  // no piles: the cap envelope only
  ctx->run.numconst.npiles = 0;
  ZEROENV2D(*ctx);
  for (int i = 1; i <= 6; ++i) {
    const double want = i <= 3 ? 0.0 : 1.0;
    EXPECT_EQ(ctx->state.capenv.CAPPMAX(i), want);
    EXPECT_EQ(ctx->state.capenv.CAPUMAX(i), want);
    EXPECT_EQ(ctx->state.capenv.CAPPMIN(i), want);
    EXPECT_EQ(ctx->state.capenv.CAPUMIN(i), want);
  }
  EXPECT_EQ(a.NODERESA(1, 4, 1), 3.0);
  EXPECT_EQ(a.PHEADMAX1(1, 1), 5.0);
  ctx->run.numconst.npiles = n;
  ZEROENV2D(*ctx);
  for (int p = 1; p <= n + 1; ++p) {
    for (int s = 1; s <= model::kNodeSlots; ++s)
      for (int q = 1; q <= model::kNodeQuantities; ++q) {
        const double want = p <= n && q <= 8 ? 0.0 : 3.0;
        ASSERT_EQ(a.NODERESA(p, s, q), want) << p << " " << s << " " << q;
        ASSERT_EQ(a.NODERESB(p, s, q), want) << p << " " << s << " " << q;
      }
    for (int i = 1; i <= model::kHeadValues; ++i) {
      const double want = p <= n && i <= 7 ? 0.0 : 5.0;
      EXPECT_EQ(a.PHEADMAX1(p, i), want);
      EXPECT_EQ(a.PHEADMIN1(p, i), want);
      EXPECT_EQ(a.PHEADMAX2(p, i), want);
      EXPECT_EQ(a.PHEADMIN2(p, i), want);
    }
  }
}
