// Default unit side friction and tip resistance by soil type.
#include <gtest/gtest.h>

#include <cmath>

#include "loadtransfer/unitres.hpp"
#include "lt_fixture.hpp"

using namespace trelk::loadtransfer;
using lttest::Layer;

namespace unitres_test {

constexpr double sp(double x) { return static_cast<double>(static_cast<float>(x)); }
constexpr double kRad = 3.141592653589793 / 180.0;

struct Est {
  int fflag = -1, qflag = -1;
  double fdriven = -1, fdrilled = -1, qdriven = -1, qdrilled = -1;
  int status = 0;
};

class UnitRes : public lttest::LtFiles {
 protected:
  Est at(int code, double x) {
    Est e;
    AXUNITRES(ctx, code, x, e.fflag, e.fdriven, e.fdrilled, e.qflag, e.qdriven, e.qdrilled, e.status);
    return e;
  }
  void one_layer(int code, double gamma, double c, double phi_deg, double fmax = 0.0, double qmax = 0.0) {
    Layer l{0.0, 3000.0, code};
    l.gamma = gamma;
    l.c = c;
    l.phi_deg = phi_deg;
    l.fmax = fmax;
    l.qmax = qmax;
    lttest::set_soil(ctx, {l});
  }
};


TEST_F(UnitRes, SoftClayAdhesionIsOneBelowThreshold) {
  // c = 3 psi, z = 20 in, gamma 0.03: psi = 5, alpha = 0.334 < 0.5 and c < 3.47 -> 1.0.
  one_layer(1, 0.03, 3.0, 0.0);
  Est e = at(1, 20.0);
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.fflag, 1);
  EXPECT_NEAR(e.fdriven, 3.0, 1e-12);
  EXPECT_NEAR(e.fdrilled, 1.65, 1e-6);
  EXPECT_EQ(e.qflag, 1);
  EXPECT_NEAR(e.qdriven, 27.0, 1e-12);
  EXPECT_NEAR(e.qdrilled, 27.0, 1e-12);
}

TEST_F(UnitRes, StiffClayAdhesion) {
  // c = 10, z = 120: psi = 2.78, alpha = 0.5 / psi^0.25 = 0.387.
  one_layer(3, 0.03, 10.0, 0.0);
  Est e = at(3, 120.0);
  const double psi = 10.0 / 120.0 / 0.03;
  EXPECT_NEAR(e.fdriven, 10.0 * 0.5 / std::pow(psi, 0.25), 1e-9);
  EXPECT_NEAR(e.fdriven, 3.87, 0.005);
  EXPECT_NEAR(e.fdrilled, 5.5, 1e-6);
  // psi below 1 takes the square-root branch: c = 1, z = 100 -> psi = 1/3, alpha = 0.866.
  one_layer(1, 0.03, 1.0, 0.0);
  e = at(1, 100.0);
  EXPECT_NEAR(e.fdriven, 0.5 / std::sqrt(1.0 / 3.0), 1e-9);
}

TEST_F(UnitRes, SandBetaAndEarthPressure) {
  one_layer(4, 0.04, 0.0, 30.0);
  // z = 240 in = 20 ft: beta = 1.5 - 0.135 sqrt(20) = 0.896.
  Est e = at(4, 240.0);
  const double beta = sp(1.5) - sp(0.135) * std::sqrt(20.0);
  EXPECT_NEAR(beta, 0.896, 0.0005);
  EXPECT_NEAR(e.fdrilled, beta * 0.04 * 240.0, 1e-9);
  EXPECT_NEAR(e.fdriven, sp(0.8) * 0.04 * 240.0 * std::tan(30.0 * kRad - sp(0.087)), 1e-9);
  // Deep: beta reaches its floor 0.25.
  e = at(4, 2000.0);
  EXPECT_NEAR(e.fdrilled, 0.25 * 0.04 * 2000.0, 1e-6);
  // At the very top z is taken as 1.0 and beta is capped at 1.2.
  e = at(4, 0.0);
  EXPECT_NEAR(e.fdrilled, sp(1.2) * 0.04 * 1.0, 1e-9);
  EXPECT_NEAR(e.fdriven, sp(0.8) * 0.04 * 1.0 * std::tan(30.0 * kRad - sp(0.087)), 1e-12);
}

TEST_F(UnitRes, SandTipBearingFactorAndShaftValues) {
  // phi = 0.55 rad (31.5 degrees): Nq = 20 + (31.513 - 30) x 4 = 26.05.
  const double phi = 0.55;
  one_layer(4, 0.04, 0.0, phi / kRad);
  Est e = at(4, 240.0);
  EXPECT_NEAR(bearing_nq(phi), 26.05, 0.01);
  EXPECT_NEAR(e.qdriven, 0.04 * 240.0 * bearing_nq(phi), 1e-9);
  EXPECT_NEAR(e.qdrilled, 222.2, 1e-4);
  set_units(2);
  e = at(4, 240.0);
  EXPECT_EQ(e.qdrilled, 1530.0);
  set_units(3);
  e = at(4, 240.0);
  EXPECT_NEAR(e.qdrilled, 0.04 * 240.0 * bearing_nq(phi), 1e-9);
  set_units(1);
  one_layer(4, 0.04, 0.0, 0.5 / kRad);
  EXPECT_NEAR(at(4, 240.0).qdrilled, 0.1, 1e-8);
  one_layer(4, 0.04, 0.0, 40.0);
  EXPECT_NEAR(at(4, 240.0).qdrilled, 555.56, 1e-3);
  set_units(2);
  EXPECT_EQ(at(4, 240.0).qdrilled, 3830.0);
}

TEST_F(UnitRes, BearingFactorTable) {
  struct Case {
    double deg, nq;
  } cases[] = {{10, 8}, {20, 8}, {22.5, 10}, {25, 12}, {27.5, 16}, {30, 20}, {32.5, 30}, {35, 40}, {37.5, 45},
               {40, 50}, {45, 50}};
  // The angle goes through 57.296 degrees per radian: allow for that factor.
  for (const auto& c : cases)
    EXPECT_NEAR(bearing_nq(c.deg / sp(57.296)), c.nq, 1e-9) << c.deg;
}

TEST_F(UnitRes, CohesiveSandTipIsClay) {
  one_layer(4, 0.04, 0.2, 0.0);
  Est e = at(4, 240.0);
  EXPECT_NEAR(e.qdriven, 1.8, 1e-7);
  EXPECT_NEAR(e.qdrilled, 1.8, 1e-7);
}

TEST_F(UnitRes, ElasticSubgradeAndGivenValues) {
  one_layer(12, 0.04, 5.0, 30.0);
  Est e = at(12, 100.0);
  EXPECT_EQ(e.fflag, 1);
  EXPECT_EQ(e.qflag, 1);
  EXPECT_EQ(e.fdriven, 0.0);
  EXPECT_EQ(e.fdrilled, 0.0);
  EXPECT_EQ(e.qdriven, 0.0);
  EXPECT_EQ(e.qdrilled, 0.0);
  // A maximum skin friction in the data: no side estimate, the tip still estimated.
  one_layer(1, 0.03, 4.0, 0.0, 1e-10);
  e = at(1, 100.0);
  EXPECT_EQ(e.fflag, 0);
  EXPECT_EQ(e.fdriven, 0.0);
  EXPECT_EQ(e.fdrilled, 0.0);
  EXPECT_EQ(e.qflag, 1);
  EXPECT_NEAR(e.qdriven, 36.0, 1e-12);
  // A tip resistance in the data: no tip estimate.
  one_layer(1, 0.03, 4.0, 0.0, 0.0, 50.0);
  e = at(1, 100.0);
  EXPECT_EQ(e.fflag, 1);
  EXPECT_EQ(e.qflag, 0);
  EXPECT_EQ(e.qdriven, 0.0);
}

TEST_F(UnitRes, SiltRockAndUserCodes) {
  one_layer(7, 0.04, 2.0, 30.0);
  Est e = at(7, 240.0);
  const double z = 240.0, g = 0.04, c = 2.0, phi = 30.0 * kRad;
  // psi = 2 / 240 / 0.04 = 0.208: alpha = 1.095.
  const double a = 0.5 / std::sqrt(c / z / g);
  EXPECT_NEAR(e.fdriven, sp(0.8) * g * z * std::tan(phi - sp(0.087)) + a * c, 1e-9);
  const double beta = sp(1.5) - sp(0.135) * std::sqrt(20.0);
  EXPECT_NEAR(e.fdrilled, sp(0.55) * c + beta * g * z, 1e-9);
  EXPECT_NEAR(e.qdriven, g * z * bearing_nq(phi) + 18.0, 1e-9);
  EXPECT_NEAR(e.qdrilled, 0.1 + 18.0, 1e-7);  // phi 30 degrees is just below 0.5236 rad

  one_layer(9, 0.04, 100.0, 0.0);
  e = at(9, 240.0);
  EXPECT_NEAR(e.fdriven, 10.0, 1e-6);
  EXPECT_NEAR(e.fdrilled, 10.0, 1e-6);
  EXPECT_NEAR(e.qdriven, 900.0, 1e-9);

  one_layer(5, 0.04, 3.0, 0.0);
  e = at(5, 240.0);
  EXPECT_EQ(e.fdriven, 0.0);  // the (zero) data value itself
  EXPECT_NEAR(e.qdriven, 27.0, 1e-12);
}

TEST_F(UnitRes, LookupFailureEndsAtOnce) {
  one_layer(1, 0.03, 3.0, 0.0);
  Est e = at(1, 3001.0);  // below the deepest point
  EXPECT_EQ(e.status, 25);
  EXPECT_EQ(e.fflag, -1);  // nothing set
  EXPECT_EQ(e.fdriven, -1.0);
}

// ---- The curve-generation rules ----

TEST_F(UnitRes, CurvePointByPileKindAndBatter) {
  one_layer(4, 0.04, 0.0, 35.0);
  int st = 0;
  const double tanp = std::tan(35.0 * kRad - sp(0.087));
  // Driven pile: 0.8 gamma z tan(phi - 0.087), z below the ground line.
  EXPECT_NEAR(curve_point_tmax(ctx, 1, 4, 300.0, 200.0, 999.0, 0.3, 0.0, st), sp(0.8) * 0.04 * 200.0 * tanp, 1e-9);
  // With the batter switch: (0.8 cos theta + sin theta).
  ctx.run.anlctl.ctl(15) = 1;
  EXPECT_NEAR(curve_point_tmax(ctx, 1, 4, 300.0, 200.0, 999.0, 0.3, 0.0, st),
              (sp(0.8) * std::cos(0.3) + std::sin(0.3)) * 0.04 * 200.0 * tanp, 1e-9);
  // Drilled shaft: beta from refdist, depth z as given (even 0).
  const double beta = sp(1.5) - sp(0.135) * std::sqrt(120.0 / 12.0);
  EXPECT_NEAR(curve_point_tmax(ctx, 2, 4, 300.0, 200.0, 120.0, 0.3, 0.0, st), beta * 0.04 * 200.0, 1e-9);
  EXPECT_EQ(curve_point_tmax(ctx, 2, 4, 300.0, 0.0, 120.0, 0.3, 0.0, st), 0.0);
  // A data value of 1e-10 or more stands.
  EXPECT_EQ(curve_point_tmax(ctx, 1, 4, 300.0, 200.0, 0.0, 0.0, 2.5, st), 2.5);
  EXPECT_EQ(st, 0);
  // Consistent units: beta at zft 0 is 1.2.
  set_units(3);
  EXPECT_NEAR(curve_point_tmax(ctx, 2, 4, 300.0, 200.0, 120.0, 0.3, 0.0, st), sp(1.2) * 0.04 * 200.0, 1e-9);
}

TEST_F(UnitRes, TipForceVariant) {
  int st = 0;
  const double A = 100.0;
  // Clay: 9 c A.
  one_layer(1, 0.03, 5.0, 0.0);
  int code = 1;
  EXPECT_NEAR(curve_tip_capacity(ctx, 1, code, 500.0, 400.0, A, 5.0, 0.0, st), 4500.0, 1e-9);
  // Drilled shaft in loose sand: 0.1 itself, not times the area.
  one_layer(4, 0.04, 0.0, 25.0);
  code = 4;
  EXPECT_NEAR(curve_tip_capacity(ctx, 2, code, 500.0, 400.0, A, 0.0, 25.0 * kRad, st), 0.1, 1e-8);
  // Dense sand: 555.56 A (US), 3830 A (SI); consistent units keep A x qmax (0).
  EXPECT_NEAR(curve_tip_capacity(ctx, 2, code, 500.0, 400.0, A, 0.0, 40.0 * kRad, st), sp(555.56) * A, 1e-9);
  set_units(2);
  EXPECT_NEAR(curve_tip_capacity(ctx, 2, code, 500.0, 400.0, A, 0.0, 40.0 * kRad, st), 3830.0 * A, 1e-9);
  set_units(3);
  EXPECT_EQ(curve_tip_capacity(ctx, 2, code, 500.0, 400.0, A, 0.0, 40.0 * kRad, st), 0.0);
  // ... while code 7 still adds its cohesion term.
  code = 7;
  EXPECT_NEAR(curve_tip_capacity(ctx, 2, code, 500.0, 400.0, A, 0.05, 40.0 * kRad, st), 9.0 * 0.05 * A, 1e-9);
  set_units(1);
  // Driven pile in sand: gamma' zt Nq A, zt the tip depth below the ground line.
  code = 8;
  EXPECT_NEAR(curve_tip_capacity(ctx, 1, code, 500.0, 400.0, A, 0.0, 30.0 * kRad, st),
              0.04 * 400.0 * bearing_nq(30.0 * kRad) * A, 1e-6);
  // Cohesive soil at a sand tip becomes code 3.
  code = 4;
  EXPECT_NEAR(curve_tip_capacity(ctx, 1, code, 500.0, 400.0, A, 0.5, 0.0, st), 450.0, 1e-9);
  EXPECT_EQ(code, 3);
  // Code 12 keeps the data value; a data value stands.
  code = 12;
  EXPECT_EQ(curve_tip_capacity(ctx, 1, code, 500.0, 400.0, A, 0.05, 0.0, st), 0.0);
  one_layer(1, 0.03, 5.0, 0.0, 0.0, 20.0);
  code = 1;
  EXPECT_NEAR(curve_tip_capacity(ctx, 1, code, 500.0, 400.0, A, 5.0, 0.0, st), 2000.0, 1e-9);
  EXPECT_EQ(st, 0);
}

TEST_F(UnitRes, AdhesionFactorRules) {
  // Below 0.5 and soft: 1.0 in US (c < 3.47) and SI (c < 24); consistent units keep it.
  EXPECT_EQ(alpha_factor(1, 3.0, 20.0, 0.03), 1.0);
  EXPECT_NEAR(alpha_factor(1, 3.5, 20.0, 0.03), 0.5 / std::pow(3.5 / 0.6, 0.25), 1e-12);
  EXPECT_EQ(alpha_factor(2, 23.0, 1.0, 3.0), 1.0);
  EXPECT_NEAR(alpha_factor(3, 3.0, 20.0, 0.03), 0.5 / std::pow(5.0, 0.25), 1e-12);
  // An empty profile (0 / 0) does not give a NaN.
  EXPECT_TRUE(std::isfinite(alpha_factor(1, 0.0, 1.0, 0.0)));
}

}  // namespace unitres_test
