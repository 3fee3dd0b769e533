// Curve shapes of the axial load transfer: ratio tables, the hyperbola, the choice of
// shape by pile kind and soil code, and the tip curve.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "loadtransfer/shapes.hpp"

using namespace trelk::loadtransfer;

namespace shapes_test {

// Rounds through float, which reproduces constants that the code under test holds in single
// precision.
constexpr double sp(double x) { return static_cast<double>(static_cast<float>(x)); }

// Initial stiffness of a US-customary hyperbola, recovered from its point 10.
double hyper_k0_us(double phi) {
  TzCurve c;
  double tmax = 1.0;
  TZHYPER(kUnitsUS, tmax, phi, c);
  const double z = c.z(10), t = c.t(10);
  return 144.0 / (z / t - z / tmax);
}

// Exact comparison of every point, so any difference in a constant's precision fails.
bool same_curve(const TzCurve& a, const TzCurve& b) {
  for (int i = 1; i <= kCurvePoints; ++i)
    if (a.t(i) != b.t(i) || a.z(i) != b.z(i)) return false;
  return true;
}


// Movements are ratio x D, for example 0.001 x 24 = 0.024. Loads are ratio x tmax, for example
// 0.335 x 2 = 0.67. The sand shaft shape rises to a peak of about 1.93 and then softens.
TEST(TzShapes, DrilledShaftInSandWorkedExample) {
  // Drilled shaft, sand (code 4), tmax 2.0, D 24.
  TzCurve c;
  double tmax = 2.0;
  TZSELECT(kUnitsUS, kDrilledShaft, 4, 24.0, tmax, 30.0, c);
  const double z[10] = {0, 0.024, 0.048, 0.072, 0.12, 0.144, 0.192, 0.288, 0.384, 2.4};
  const double t[10] = {0, 0.67, 1.16, 1.44, 1.72, 1.82, 1.90, 1.93, 1.92, 1.90};
  for (int i = 0; i < 10; ++i) {
    EXPECT_NEAR(c.z(i + 1), z[i], 1e-6) << "point " << i + 1;
    EXPECT_NEAR(c.t(i + 1), t[i], 1e-6) << "point " << i + 1;
  }
  // This shape leaves the caller's tmax unchanged.
  EXPECT_EQ(tmax, 2.0);
}

TEST(TzShapes, RatioTablesEdgeValues) {
  TzCurve c;
  // With D 10, movements are 0.001 D, so z(2) = 0.01 and z(10) = 0.1 D = 1.0.
  TZCLAYDS(10.0, 1.0, c);
  EXPECT_EQ(c.z(1), 0.0);
  EXPECT_EQ(c.t(1), 0.0);
  EXPECT_NEAR(c.z(2), 0.01, 1e-9);
  EXPECT_NEAR(c.t(2), 0.51, 1e-7);
  EXPECT_NEAR(c.t(7), 0.955, 1e-7);  // peak of the clay shaft curve
  EXPECT_NEAR(c.z(10), 1.0, 1e-7);
  EXPECT_NEAR(c.t(10), 0.835, 1e-7);

  // The API clay shape with D 10: z(2) = 0.0016 D, full tmax at point 6 (0.01 D), then a residual
  // of 0.8 x 2 = 1.6 through point 10.
  TZAPICLAY(10.0, 2.0, c);
  EXPECT_NEAR(c.z(2), 0.016, 1e-9);
  EXPECT_NEAR(c.z(6), 0.1, 1e-8);
  EXPECT_NEAR(c.t(6), 2.0, 1e-7);  // full tmax at 0.01 D, then 0.8 tmax
  EXPECT_NEAR(c.t(7), 1.6, 1e-7);
  EXPECT_NEAR(c.t(10), 1.6, 1e-7);
  EXPECT_NEAR(c.z(10), 1.0, 1e-7);

  // Constants act as their single-precision values.
  TZCLAYDS(1.0, 1.0, c);
  EXPECT_EQ(c.t(3), 0.7200000286102295);
}

// Driven movements are fixed values, not multiples of D. SI uses them times 0.0254, for example
// 0.01 x 0.0254 = 0.000254, and the consistent units take the same metric values.
TEST(TzShapes, DrivenMovementsIgnoreDiameterAndFollowUnits) {
  TzCurve us, si, cons;
  TZDRIVEN(kUnitsUS, 3.0, us);
  TZDRIVEN(kUnitsSI, 3.0, si);
  TZDRIVEN(kUnitsConsistent, 3.0, cons);
  EXPECT_NEAR(us.z(2), 0.01, 1e-9);
  EXPECT_NEAR(us.z(10), 10.0, 1e-12);
  EXPECT_NEAR(si.z(2), 0.000254, 1e-10);
  EXPECT_NEAR(si.z(10), 0.254, 1e-8);
  EXPECT_NEAR(cons.z(10), 0.254, 1e-8);
  EXPECT_NEAR(us.t(6), 3.0, 1e-7);  // peak at 0.08 in
  EXPECT_NEAR(us.t(10), 0.93 * 3.0, 1e-6);
  // Through the selector the diameter makes no difference.
  TzCurve a, b;
  double t1 = 3.0, t2 = 3.0;
  TZSELECT(kUnitsUS, kDrivenPile, 1, 12.0, t1, 0.0, a);
  TZSELECT(kUnitsUS, kDrivenPile, 1, 48.0, t2, 0.0, b);
  EXPECT_TRUE(same_curve(a, b));
  EXPECT_TRUE(same_curve(a, us));
}

// k0 rises 1333.3 per degree from 6000 at 28, from 10000 at 32 and from 14000 at 35, and is flat
// between those ranges and above 38. Each value a hair above 31, 34 or 38 jumps to the next flat
// level. For example, 29.5 gives 6000 + 1.5 x 1333.3 = 7999.95.
TEST(TzShapes, HyperbolaStiffnessThresholds) {
  struct Case {
    double phi, k0;
  } cases[] = {
      {20.0, 6000.0},     {28.0, 6000.0},     {29.5, 7999.95},  {31.0, 9999.9},  {31.0001, 10000.0},
      {32.0, 10000.0},    {33.0, 11333.3},    {34.0, 12666.6}, {34.0001, 14000.0}, {35.0, 14000.0},
      {38.0, 17999.9},    {38.0001, 18000.0}, {45.0, 18000.0},
  };
  for (const auto& cs : cases) EXPECT_NEAR(hyper_k0_us(cs.phi), cs.k0, 0.01) << "phi " << cs.phi;
}

TEST(TzShapes, HyperbolaUsPointsAndTinyTmax) {
  TzCurve c;
  double tmax = 5.0;
  TZHYPER(kUnitsUS, tmax, 30.0, c);
  // k0 = 6000 + 1333.3 x 2 = 8666.6; at z = 0.04 in: t = 0.04 / (0.04 / 5 + 144 / 8666.6).
  const double k0 = 6000.0 + sp(1333.3) * 2.0;
  const double z4 = sp(0.04);
  EXPECT_NEAR(c.z(4), 0.04, 1e-9);
  EXPECT_NEAR(c.t(4), z4 / (z4 / 5.0 + 144.0 / k0), 1e-12);
  // Point 10 is the largest movement of the hyperbola, and the loads increase strictly up to it.
  EXPECT_NEAR(c.z(10), 2.5, 1e-12);
  EXPECT_EQ(tmax, 5.0);
  for (int i = 2; i <= 10; ++i) EXPECT_GT(c.t(i), c.t(i - 1));

  // tmax 0 works as 0.001 and leaves 0.001 in the caller's value.
  TzCurve c0, c1;
  // A tmax of zero is floored to sp(0.001), and the floored value is written back to the caller.
  double t0 = 0.0, t1 = sp(0.001);
  TZHYPER(kUnitsUS, t0, 30.0, c0);
  TZHYPER(kUnitsUS, t1, 30.0, c1);
  EXPECT_EQ(t0, sp(0.001));
  EXPECT_TRUE(same_curve(c0, c1));
}

TEST(TzShapes, HyperbolaOtherUnitsConvertsAndWritesBack) {
  TzCurve c;
  double tmax = 50.0;  // kPa
  TZHYPER(kUnitsSI, tmax, 36.0, c);
  // The SI tmax is scaled by sp(20.88) and the hyperbola is built on the scaled value. Each load
  // is divided back by the same factor, and the caller's tmax is left at 50.
  const double f = sp(20.88);
  const double T = f * 50.0;
  // phi 36 is one degree into the ramp that starts at 35.
  const double k0 = 14000.0 + sp(1333.3);
  EXPECT_NEAR(c.z(10), 0.0635, 1e-8);
  EXPECT_NEAR(c.z(2), 0.000254, 1e-10);
  const double z = sp(0.16);
  EXPECT_NEAR(c.t(8), (z / (z / T + 1.0 / k0)) / f, 1e-9);
  EXPECT_NEAR(tmax, 50.0, 1e-12);

  double t0 = 0.0;
  // The consistent units apply the same floor of 0.001 to a zero tmax.
  TZHYPER(kUnitsConsistent, t0, 30.0, c);
  EXPECT_NEAR(t0, 0.001, 1e-10);
}

TEST(TzShapes, SelectorByKindAndCode) {
  // Expected shape per (kind, code): C clay shaft, S sand shaft, H hyperbola, A API clay,
  // D driven.
  struct Case {
    int kind, code;
    double phi;
    char shape;
  } cases[] = {
      {1, 0, 0, 'D'},  {1, 1, 0, 'D'},  {1, 3, 0, 'D'},  {1, 4, 30, 'H'}, {1, 5, 30, 'A'},
      {1, 6, 0, 'D'},  {1, 7, 30, 'H'}, {1, 8, 30, 'H'}, {1, 9, 0, 'D'},  {1, 10, 0, 'D'},
      {1, 11, 0, 'D'}, {1, 12, 0, 'A'}, {1, 13, 0, 'D'}, {1, 14, 0, 'D'}, {1, 15, 30, 'D'},
      {1, 99, 0, 'D'}, {1, -2, 0, 'D'}, {2, 0, 0, 'C'},  {2, 2, 0, 'C'},  {2, 4, 30, 'S'},
      {2, 5, 30, 'S'}, {2, 5, 1.0, 'C'}, {2, 5, 1.001, 'S'}, {2, 5, 0.5, 'C'}, {2, 6, 0, 'C'},
      {2, 7, 30, 'S'}, {2, 8, 30, 'S'}, {2, 9, 0, 'C'},  {2, 11, 0, 'C'}, {2, 12, 0, 'C'},
      {2, 14, 0, 'C'}, {2, 15, 30, 'C'}, {2, 40, 30, 'C'},
  };
  // Every expected shape is built with the same D and a separate tmax copy, so the selector's
  // changes to its tmax cannot leak into the expected curve.
  const double D = 30.0;
  for (const auto& cs : cases) {
    TzCurve got, want;
    double tmax = 2.0, tw = 2.0;
    TZSELECT(kUnitsUS, cs.kind, cs.code, D, tmax, cs.phi, got);
    switch (cs.shape) {
      case 'C': TZCLAYDS(D, tw, want); break;
      case 'S': TZSANDDS(D, tw, want); break;
      case 'A': TZAPICLAY(D, tw, want); break;
      case 'D': TZDRIVEN(kUnitsUS, tw, want); break;
      case 'H': TZHYPER(kUnitsUS, tw, cs.phi, want); break;
    }
    // The cases straddle the boundaries. For a drilled shaft with code 5, phi 1.0 still selects
    // the clay shape and 1.001 selects sand. For a driven pile, code 15 stays driven even with phi
    // 30.
    EXPECT_TRUE(same_curve(got, want)) << "kind " << cs.kind << " code " << cs.code << " phi " << cs.phi;
  }
}

TEST(TzShapes, PointAboveGroundGetsZeroCurve) {
  for (int kind : {kDrivenPile, kDrilledShaft}) {
    TzCurve c;
    for (int i = 1; i <= 10; ++i) c.t(i) = 99.0;
    double tmax = 0.0;
    // With tmax 0 and code 0, every load must come back as zero, overwriting the prefilled 99s for
    // both kinds.
    TZSELECT(kUnitsUS, kind, 0, 24.0, tmax, 0.0, c);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(c.t(i), 0.0) << "kind " << kind << " point " << i;
  }
}

TEST(TzShapes, ValueOnACurve) {
  TzCurve c;
  TZCLAYDS(100.0, 1.0, c);  // z: 0, 0.1, 0.2, 0.3, 0.5, ...
  // tz_at interpolates linearly between points and holds t(10) beyond the last movement.
  EXPECT_EQ(tz_at(c, 0.0), 0.0);
  EXPECT_EQ(tz_at(c, c.z(3)), c.t(3));
  const double w = 0.5 * (c.z(4) + c.z(5));
  EXPECT_NEAR(tz_at(c, w), 0.5 * (c.t(4) + c.t(5)), 1e-12);
  EXPECT_EQ(tz_at(c, c.z(10)), c.t(10));
  EXPECT_EQ(tz_at(c, 1e6), c.t(10));
  // A degenerate curve (zero diameter: every movement 0) gives its last value.
  TZCLAYDS(0.0, 1.0, c);
  EXPECT_EQ(tz_at(c, 0.01), c.t(10));
}

// ---- Tip curve ----

TEST(TipCurve, SandDrivenExponentByFrictionAngle) {
  struct Case {
    double phi, p;
  } cases[] = {{25.0, 0.5}, {31.0, 0.5}, {31.01, sp(0.333)}, {38.0, sp(0.333)}, {38.5, 0.25}};
  const double Q = 1000.0, D1 = 20.0, wref = sp(0.05) * 20.0;
  for (const auto& cs : cases) {
    TipCurve tip;
    ASSERT_EQ(qw_shape(kUnitsUS, kDrivenPile, 4, Q, D1, D1, 0.0, cs.phi, tip), 0);
    EXPECT_EQ(tip.w(1), 0.0);
    EXPECT_EQ(tip.q(1), 0.0);
    EXPECT_NEAR(tip.wref, 1.0, 1e-7);
    EXPECT_NEAR(tip.w(5), 0.05, 1e-9);
    // For example, with p 0.5 the load at w 0.05 is 1000 x sqrt(0.05), about 223.6.
    EXPECT_NEAR(tip.q(5), Q * std::pow(tip.w(5) / wref, cs.p), 1e-9) << "phi " << cs.phi;
    EXPECT_NEAR(tip.w(10), 5.0, 1e-12);
    EXPECT_GT(tip.q(10), Q);  // not capped at the capacity
  }
  TipCurve si;
  ASSERT_EQ(qw_shape(kUnitsSI, kDrivenPile, 8, 100.0, 0.6, 0.6, 0.0, 30.0, si), 0);
  // The SI movements are the US ones times 0.0254, so the last movement of 5 becomes 0.127.
  EXPECT_NEAR(si.w(2), 2.54e-6, 1e-12);
  EXPECT_NEAR(si.w(10), 0.127, 1e-8);
  EXPECT_NEAR(si.q(10), 100.0 * std::sqrt(si.w(10) / (sp(0.05) * 0.6)), 1e-6);
}

TEST(TipCurve, RatioShapesOfShaftsAndUserClay) {
  TipCurve tip;
  // The drilled-shaft sand-like tip scales its movements by the first diameter, 40 and not 30: 0.2
  // is 0.005 x 40 and 4.0 is 0.1 x 40. Its load reaches 1.46 Q.
  ASSERT_EQ(qw_shape(kUnitsUS, kDrilledShaft, 7, 500.0, 40.0, 30.0, 0.0, 30.0, tip), 0);
  EXPECT_NEAR(tip.w(2), 0.2, 1e-8);
  EXPECT_NEAR(tip.w(10), 4.0, 1e-7);
  EXPECT_NEAR(tip.q(10), 1.46 * 500.0, 1e-4);
  ASSERT_EQ(qw_shape(kUnitsUS, kDrilledShaft, 1, 500.0, 40.0, 30.0, 0.0, 0.0, tip), 0);
  EXPECT_NEAR(tip.q(2), 0.395 * 500.0, 1e-4);
  EXPECT_NEAR(tip.q(10), 0.99 * 500.0, 1e-4);
  // Clay-like driven tip of user p-y code 5: ratio shape, no e50 needed.
  ASSERT_EQ(qw_shape(kUnitsUS, kDrivenPile, 5, 500.0, 40.0, 30.0, 0.0, 0.0, tip), 0);
  EXPECT_NEAR(tip.w(10), 8.0, 1e-6);
  EXPECT_NEAR(tip.q(6), 500.0, 1e-12);
  EXPECT_NEAR(tip.wref, 2.0, 1e-7);
  // Codes above 14 are sand-like at the tip.
  EXPECT_TRUE(tip_is_sandlike(15));
  EXPECT_FALSE(tip_is_sandlike(0));
  EXPECT_FALSE(tip_is_sandlike(14));
  EXPECT_TRUE(tip_is_sandlike(11));
}

TEST(TipCurve, ClayDrivenParabola) {
  // Q 100, Dtip 12, e50 0.01: W = 8 x 12 x 0.01 = 0.96, k = 50 / sqrt(0.24).
  TipCurve tip;
  ASSERT_EQ(qw_shape(kUnitsUS, kDrivenPile, 1, 100.0, 24.0, 12.0, 0.01, 0.0, tip), 0);
  EXPECT_NEAR(tip.w(9), 0.96, 1e-12);
  EXPECT_NEAR(tip.w(10), 9.6, 1e-11);
  EXPECT_NEAR(tip.w(5), 0.48, 1e-12);
  // At w 0.48 the load is (50 / sqrt(0.24)) x sqrt(0.48), which is 50 sqrt(2). From W onward the
  // load is capped at Q.
  EXPECT_NEAR(tip.q(5), 50.0 * std::sqrt(2.0), 1e-9);
  EXPECT_EQ(tip.q(9), 100.0);
  EXPECT_EQ(tip.q(10), 100.0);
  EXPECT_NEAR(tip.q(8), 100.0 * std::sqrt(7.0 / 8.0), 1e-9);
}

TEST(TipCurve, FailureStatusesE50First) {
  TipCurve tip;
  // With both e50 and Q zero, the e50 status is returned, so e50 is checked first.
  EXPECT_EQ(qw_shape(kUnitsUS, kDrivenPile, 1, 0.0, 24.0, 24.0, 0.0, 0.0, tip), kStatusLsE50Zero);
  EXPECT_EQ(qw_shape(kUnitsUS, kDrivenPile, 3, 50.0, 24.0, 24.0, 0.0, 0.0, tip), kStatusLsE50Zero);
  EXPECT_EQ(qw_shape(kUnitsUS, kDrivenPile, 10, 0.0, 24.0, 24.0, 0.005, 0.0, tip), kStatusLsCohesionZero);
  // A Q as small as 1e-15 still counts as zero cohesion.
  EXPECT_EQ(qw_shape(kUnitsUS, kDrivenPile, 0, 1e-15, 24.0, 24.0, 0.005, 0.0, tip), kStatusLsCohesionZero);
  // Only the clay-like driven tip can fail.
  EXPECT_EQ(qw_shape(kUnitsUS, kDrilledShaft, 1, 0.0, 24.0, 24.0, 0.0, 0.0, tip), 0);
  EXPECT_EQ(qw_shape(kUnitsUS, kDrivenPile, 5, 0.0, 24.0, 24.0, 0.0, 0.0, tip), 0);
  EXPECT_EQ(qw_shape(kUnitsUS, kDrivenPile, 4, 0.0, 24.0, 24.0, 0.0, 30.0, tip), 0);
  EXPECT_EQ(std::string(qw_failure_text(32)), "THE VALUE OF E50 AT TIP OF PILE IS EQUAL TO ZERO, LS CURVE");
  EXPECT_EQ(std::string(qw_failure_text(33)), "THE VALUE OF COHESION AT TIP OF PILE IS EQUAL TO ZERO, LS CURVE");
}

TEST(TipCurve, LoadAtMovement) {
  TipCurve tip;
  ASSERT_EQ(qw_shape(kUnitsUS, kDrivenPile, 1, 100.0, 24.0, 12.0, 0.01, 0.0, tip), 0);
  EXPECT_EQ(tip_load_at(tip, 0.0), 0.0);
  EXPECT_EQ(tip_load_at(tip, -1.0), 0.0);
  // Below w(2) the load lies on the straight line from the origin.
  EXPECT_NEAR(tip_load_at(tip, 0.06), 0.5 * tip.q(2), 1e-12);  // half way to w(2) = 0.12
  EXPECT_NEAR(tip_load_at(tip, tip.w(4)), tip.q(4), 1e-12);
  EXPECT_NEAR(tip_load_at(tip, 5.0), 100.0, 1e-12);  // flat between points 9 and 10
  // Beyond point 10 the last segment is extended.
  ASSERT_EQ(qw_shape(kUnitsUS, kDrivenPile, 4, 1000.0, 20.0, 20.0, 0.0, 30.0, tip), 0);
  const double slope = (tip.q(10) - tip.q(9)) / (tip.w(10) - tip.w(9));
  // With w(10) = 5, a movement of 7 lies 2 past the last point and follows the slope of the last
  // segment, uncapped.
  EXPECT_NEAR(tip_load_at(tip, 7.0), tip.q(10) + 2.0 * slope, 1e-9);
}

}  // namespace shapes_test
