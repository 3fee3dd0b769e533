// Stiff clay without free water (codes 3 and 10): curves against the method worked by
// hand, the average cohesion in the analysis and in report mode, the layer sum, the
// equivalent depth of a lower layer, the report, and the input check of consistent units.
#include "soil/pystiffclay.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/status.hpp"
#include "io/single_precision.hpp"
#include "py_fixture.hpp"
#include "report/common/labels.hpp"
#include "run/input.hpp"
#include "run/inputedit.hpp"

namespace trelk::soil {
namespace pystiffclay_test {

using pytest::PyFixture;

double rel(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b), 1e-300); }

// ---------------------------------------------------------------------------------------
// The curve of one node.

// Code 3, static, c = ca = 10 psi, gamma' = 0.04 pci, b = 24 in, zeq = 60 in, e50 = 0.005:
// pt = 3*10*24 + 0.04*24*60 + 0.5*10*60 = 720 + 57.6 + 300 = 1077.6; pd = 9*10*24 = 2160;
// y50 = 2.5*0.005*24 = 0.3; p(y50) = pu / 2.
StiffClayCurve code3(int loadkind, double N = 0.0) {
  return stiffclay_curve(3, loadkind, N, 10.0, 10.0, 0.04, 0.005, 0.0, 24.0, 60.0);
}

TEST(StiffClayCurve, Code3StaticByHand) {
  const StiffClayCurve cv = code3(1);
  EXPECT_LT(rel(cv.pt, 1077.6), 1e-5);
  EXPECT_LT(rel(cv.pd, 2160.0), 1e-5);
  EXPECT_LT(rel(cv.pu, 1077.6), 1e-5);
  EXPECT_LT(rel(cv.y50, 0.3), 1e-5);
  EXPECT_LT(rel(cv.p(0.3), 538.8), 1e-5);
  // fourth root: p(y50 / 16) = pu / 4
  EXPECT_LT(rel(cv.p(0.3 / 16.0), 1077.6 / 4.0), 1e-5);
  // at 16 y50 exactly pu, flat beyond
  EXPECT_LT(rel(cv.yult, 4.8), 1e-6);
  EXPECT_LT(rel(cv.p(4.8), 1077.6), 1e-9);
  EXPECT_EQ(cv.p(4.81), cv.pu);
  EXPECT_EQ(cv.p(100.0), cv.pu);
  EXPECT_EQ(cv.p(0.0), 0.0);
}

TEST(StiffClayCurve, Code3CyclicStretchesTheCurve) {
  const StiffClayCurve cv = code3(0, 10.0);
  EXPECT_LT(rel(cv.yult, 7.68), 1e-5);  // (16 + 9.6) y50
  EXPECT_LT(rel(cv.p(cv.yult), 1077.6), 1e-5);
  EXPECT_EQ(cv.p(20.0), cv.pu);
  // at 16 y50 the stretched curve is 0.5 pu (16 / 1.6)^0.25, about 0.889 pu
  EXPECT_LT(rel(cv.p(4.8), 0.5 * 1077.6 * std::pow(10.0, 0.25)), 1e-5);
  EXPECT_LT(rel(cv.p(0.48), 538.8), 1e-5);  // y50 stretched by 1.6
  // 9.6 and 0.6 act as their single-precision values
  EXPECT_EQ(cv.yult, (16.0 + 9.600000381469727) * cv.y50);
}

TEST(StiffClayCurve, OneCycleOrNoneGivesTheStaticCurve) {
  const StiffClayCurve st = code3(1);
  for (double N : {1.0, 0.0, -5.0}) {
    const StiffClayCurve cy = code3(0, N);
    EXPECT_EQ(cy.yult, st.yult) << N;
    for (double y : {1e-6, 0.01, 0.3, 2.0, 4.8, 4.9, 50.0}) EXPECT_NEAR(cy.p(y), st.p(y), 1e-12 * st.pu) << N << " " << y;
  }
  // static loading whatever N says; any loading kind but 0 is static
  const StiffClayCurve st10 = code3(1, 10.0), lk2 = code3(2, 10.0);
  EXPECT_EQ(st10.yult, st.yult);
  EXPECT_EQ(lk2.yult, st.yult);
  EXPECT_EQ(lk2.p(1.0), st.p(1.0));
}

TEST(StiffClayCurve, FlowResistanceTakesOverDeep) {
  // at zeq = 400 in: pt = 720 + 384 + 2000 > pd = 2160
  const StiffClayCurve cv = stiffclay_curve(3, 1, 0.0, 10.0, 10.0, 0.04, 0.005, 0.0, 24.0, 400.0);
  EXPECT_EQ(cv.pu, cv.pd);
  EXPECT_LT(rel(cv.pu, 2160.0), 1e-9);
}

TEST(StiffClayCurve, SmallDeflectionModulusKeepsTheCurveValue) {
  const StiffClayCurve cv = code3(1);
  // Kmax is the secant of the static curve at y = 1e-14
  EXPECT_LT(rel(cv.Kmax, 0.5 * 1077.6 * std::pow(1e-14 / 0.3, 0.25) / 1e-14), 1e-6);
  EXPECT_EQ(cv.small_modulus(), cv.Kmax);
  // below 1e-14 code 3 keeps its curve value, which is not Kmax y
  const double y = 1e-15;
  EXPECT_EQ(cv.small_p(y), cv.p(y));
  EXPECT_GT(cv.small_p(y), 1.5 * cv.Kmax * y);
  EXPECT_EQ(cv.small_p(0.0), 0.0);
}

// Code 10, cyclic, N = 100, c = ca = 15 psi, gamma' = 0.045, b = 30, zeq = 90, e50 = 0.004,
// k = 1000: pt = 1350 + 121.5 + 675 = 2146.5 < pd = 4050; y50 = 0.3; stretch 1 + 0.6*2 = 2.2;
// yult = 35.2 * 0.3 = 10.56; Ki = 90000.
TEST(StiffClayCurve, Code10CyclicByHand) {
  const StiffClayCurve cv = stiffclay_curve(10, 0, 100.0, 15.0, 15.0, 0.045, 0.004, 1000.0, 30.0, 90.0);
  EXPECT_LT(rel(cv.pu, 2146.5), 1e-5);
  EXPECT_LT(rel(cv.y50, 0.3), 1e-5);
  EXPECT_LT(rel(cv.yult, 10.56), 1e-5);
  EXPECT_LT(rel(cv.Ki, 90000.0), 1e-12);
  EXPECT_LT(rel(cv.p(0.001), 90.0), 1e-9);  // on Ki y
  EXPECT_LT(rel(cv.p(0.3), 881.242), 1e-5);
  EXPECT_LT(rel(cv.p(1.0), 1190.73), 1e-5);
  EXPECT_LT(rel(cv.p(cv.yult), 2146.5), 1e-5);
  EXPECT_EQ(cv.small_modulus(), cv.Ki);
  EXPECT_EQ(cv.small_p(5e-15), cv.Ki * 5e-15);
  // where the line meets the curve: Ki y = 0.5 pu (y / (2.2 y50))^0.25
  const double ym = std::pow(0.5 * cv.pu / (cv.Ki * std::pow(0.66, 0.25)), 1.0 / 0.75);
  EXPECT_NEAR(cv.p(0.99 * ym), cv.Ki * 0.99 * ym, 1e-9);
  EXPECT_LT(cv.p(1.01 * ym), cv.Ki * 1.01 * ym);
}

TEST(StiffClayCurve, LadderIsFractionsOfYult) {
  const double frac[17] = {0, 0.00025, 0.0025, 0.0075, 0.02, 0.04, 0.06, 0.10, 0.15,
                           0.225, 0.30, 0.40, 0.50, 0.65, 0.80, 1.0, 1.2};
  const StiffClayCurve st = code3(1), cy = code3(0, 10.0);
  for (int k = 1; k <= 17; ++k) {
    EXPECT_NEAR(stiffclay_ladder(st, k), frac[k - 1] * 4.8, 1e-6) << k;
    EXPECT_NEAR(stiffclay_ladder(cy, k), frac[k - 1] * 7.68, 1e-6) << k;
  }
  EXPECT_EQ(stiffclay_ladder(st, 16), st.yult);
}

struct E50Case {
  double c;
  int units;
  double e50;
};

TEST(StiffClayDefaults, E50ByCohesionClass) {
  // class step 1000 lb/ft2: 6.944444 lb/in2 (single precision 6.944444179534912), 47.88026 kPa
  const E50Case cases[] = {
      {3.0, 1, 0.011},   {6.944444179534912, 1, 0.007}, {6.9444441, 1, 0.011}, {13.9, 1, 0.005},
      {27.8, 1, 0.004},  {-1.0, 1, 0.011},              {40.0, 2, 0.011},      {sp(47.88026), 2, 0.007},
      {100.0, 2, 0.005}, {500.0, 2, 0.004},
  };
  for (const auto& c : cases) EXPECT_EQ(stiffclay_e50_default(c.c, -1.0, c.units), sp(c.e50)) << c.c;
  // consistent units: no default, the value stays as given
  EXPECT_EQ(stiffclay_e50_default(10.0, -0.5, 3), -0.5);
}

// ---------------------------------------------------------------------------------------
// Through the frame.

class StiffClayFrame : public PyFixture {};

TEST_F(StiffClayFrame, Code3NodeByHand) {
  pile(10, 12.0);
  soil({{0.0, 480.0, 3, 10.0, 0.04, 0.005}});
  DEFL[6] = 0.3;  // node 6 stands 60 in below the ground line
  DEFL[7] = -0.3;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_LT(rel(ESEC[6] * 0.3, 538.8), 1e-5);
  EXPECT_LT(rel(PREAC[6], -538.8), 1e-5);
  EXPECT_GT(PREAC[7], 0.0);
  // y = 0: the secant modulus is Kmax and no resistance
  EXPECT_EQ(PREAC[2], 0.0);
  EXPECT_EQ(ESEC[2], stiffclay_curve(3, 1, 0.0, 10.0, 10.0, 0.04, 0.005, 0.0, 24.0, 12.0).Kmax);
  // below 1e-14: the secant modulus Kmax, the resistance the curve value
  DEFL[6] = 5e-15;
  run(status);
  const StiffClayCurve cv = code3(1);
  EXPECT_EQ(ESEC[6], cv.Kmax);
  EXPECT_DOUBLE_EQ(PREAC[6], -cv.p(5e-15));

  // cyclic, N = 10: pu at yult = 7.68
  ctx.run.anlctl.loadkind = 0;
  ctx.run.anlctl.ncycles = 10.0;
  DEFL[6] = 7.68;
  run(status);
  EXPECT_LT(rel(-PREAC[6], 1077.6), 1e-5);
}

TEST_F(StiffClayFrame, Code10NodeByHand) {
  pile(10, 18.0, 30.0);
  soil({{0.0, 480.0, 10, 15.0, 0.045, 0.004, 0.0, 1000.0}});
  ctx.run.anlctl.loadkind = 0;
  ctx.run.anlctl.ncycles = 100.0;
  DEFL[6] = 0.3;  // 90 in
  DEFL[5] = 0.001;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_LT(rel(ESEC[6] * 0.3, 881.242), 1e-5);
  // node 5 (72 in): on the initial line k * 72 * y
  EXPECT_LT(rel(ESEC[5], 72000.0), 1e-12);
  // a k of 0 takes the default table: c = 15 psi lies in 2s..4s, cyclic 400
  ctx.tables.soilcurves.SCKPY(1) = ctx.tables.soilcurves.SCKPY(2) = 0.0;
  run(status);
  EXPECT_LT(rel(ESEC[5], 400.0 * 72.0), 1e-12);
  // y = 0: Ki
  DEFL[5] = 0.0;
  run(status);
  EXPECT_LT(rel(ESEC[5], 400.0 * 72.0), 1e-12);
  EXPECT_EQ(PREAC[5], 0.0);
}

// Code 10 below 1e-14 with no resistance (c = 0: pd = 9 c b = 0, so pu = 0): the secant
// modulus is Ki = k zeq, and the resistance is the curve value min(0, Ki y) = 0, not Ki y.
TEST_F(StiffClayFrame, Code10BelowTheToleranceKeepsTheCutCurveValue) {
  pile(10, 12.0);
  soil({{0.0, 480.0, 10, 0.0, 0.04, 0.005, 0.0, 100.0}});
  DEFL[6] = 5e-15;  // 60 in: Ki = 6000
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ESEC[6], 6000.0);
  EXPECT_EQ(PREAC[6], 0.0);
}

TEST_F(StiffClayFrame, E50DefaultByCohesionClass) {
  // e50 = 0 takes the stiff-clay default: c = 10 psi lies in s..2s (s = 1000 lb/ft2): 0.007
  pile(10, 12.0);
  soil({{0.0, 480.0, 3, 10.0, 0.04, 0.0}});
  DEFL[6] = 2.5 * 0.007 * 24.0;  // y50
  int status = 0;
  run(status);
  EXPECT_LT(rel(ESEC[6] * DEFL[6], 538.8), 1e-5);
}

// A lower stiff-clay layer whose cohesion rises linearly, c(x) = 10 + 0.1 (x - 60), under
// soft clay; nodes every 12 in, so the layer's first node is x = 72, below its top. At
// x = 96 the analysis averages the cohesion from x = 72 (the trapezoid of a linear c is
// c(84) = 12.4); report mode takes the mean of c(96) = 13.6 and c(60) = 10: 11.8.
class LinearCohesion : public PyFixture {
 protected:
  void build(int code) {
    pile(20, 12.0);
    soil({{0.0, 60.0, 1, 5.0, 0.04, 0.01}, {60.0, 480.0, code, 10.0, 0.04, 0.005, 0.0, 800.0}});
    ctx.tables.soilcurves.SCCOHES(4) = 10.0 + 0.1 * 420.0;
  }
};

TEST_F(LinearCohesion, AnalysisAveragesFromTheFirstNodeReportFromTheTop) {
  build(3);
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.2;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(ctx.run.arrays.LAYNODE2(1, 2), 7);
  // node 9: x = z = zeq = 96 (control value 16 = 0)
  const StiffClayCurve an = stiffclay_curve(3, 1, 0.0, 13.6, 12.4, 0.04, 0.005, 0.0, 24.0, 96.0);
  const StiffClayCurve rp = stiffclay_curve(3, 1, 0.0, 13.6, 11.8, 0.04, 0.005, 0.0, 24.0, 96.0);
  EXPECT_LT(rel(ESEC[9] * 0.2, an.p(0.2)), 1e-9);
  EXPECT_GT(rel(an.p(0.2), rp.p(0.2)), 1e-3);
  // node 7, the first: ca = c
  const StiffClayCurve first = stiffclay_curve(3, 1, 0.0, 11.2, 11.2, 0.04, 0.005, 0.0, 24.0, 72.0);
  EXPECT_LT(rel(ESEC[7] * 0.2, first.p(0.2)), 1e-9);

  // report mode, node 1 placed at x = 96 in the lower layer: CAVG 11.8 psi = 1699 lb/ft2
  // where the analysis used 12.4 psi (1786 lb/ft2)
  auto& A = ctx.run.arrays;
  A.NODEDEPTH(1, 1) = A.NODEXP(1, 1) = 96.0;
  A.NODEDEPTH(1, 2) = A.NODEXP(1, 2) = 108.0;
  A.LAYNODE2(1, 1) = A.LAYNODE1(1, 1) = 0;
  A.LAYNODE2(1, 2) = A.LAYNODE1(1, 2) = 1;
  A.LAYEQD2(1, 2) = 60.0;
  ctx.state.pyreport.curveout = 1;
  ctx.state.pyreport.pyprint = 1;
  run(status);
  ASSERT_EQ(status, 0);
  const std::string echo = contents(pytest::kEcho);
  EXPECT_NE(echo.find("                8.00         24.000  0.20E+04  0.17E+04  0.69E+02  0.5000E-02\n"),
            std::string::npos)
      << echo;
}

TEST_F(LinearCohesion, FirstLayerTakesTheSurfaceAverage) {
  // one stiff-clay layer with c rising from 10 at the surface: ca = the surface average
  // in both modes, 10 + 0.05 x
  pile(20, 12.0);
  soil({{0.0, 480.0, 3, 10.0, 0.04, 0.005}});
  ctx.tables.soilcurves.SCCOHES(2) = 10.0 + 0.1 * 480.0;
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.2;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const StiffClayCurve cv = stiffclay_curve(3, 1, 0.0, 22.0, 16.0, 0.04, 0.005, 0.0, 24.0, 120.0);
  EXPECT_LT(rel(ESEC[11] * 0.2, cv.p(0.2)), 1e-9);
}

// The layer sum of codes 3 and 10 slices the layer with the spacing of the pile's first
// two nodes (here 6 in), not with the spacing at the layer's first node (12 in).
TEST_F(StiffClayFrame, LayerSumSlicesWithTheSpacingOfTheFirstTwoNodes) {
  for (int code : {3, 10}) {
    pile(12, 12.0);
    auto& A = ctx.run.arrays;
    for (int j = 2; j <= 13; ++j) A.NODEDEPTH(1, j) = A.NODEXP(1, j) = 6.0 + 12.0 * (j - 2);
    soil({{0.0, 60.0, 1, 5.0, 0.04, 0.01}, {60.0, 126.0, code, 10.0, 0.04, 0.005, 0.0, 500.0}});
    ASSERT_EQ(A.LAYNODE2(1, 2), 7);   // x = 66
    ASSERT_EQ(A.LAYNODE1(1, 2), 12);  // x = 126
    int status = 0;
    run(status);
    ASSERT_EQ(status, 0);
    double sum = 0.0;
    for (int j = 7; j <= 12; ++j) {
      const double x = A.NODEDEPTH(1, j);
      const double pu = std::min(3.0 * 10 * 24 + 0.04 * 24 * x + 0.5 * 10 * x, 9.0 * 10 * 24);
      const double d = (x + 6.0 > 126.0) ? 6.0 + (126.0 - x) : 6.0;
      sum += d * pu;
    }
    EXPECT_LT(rel(A.LAYEQD1(1, 2), sum), 1e-9) << code;
    // cyclic loading adds d pu as well
    ctx.run.anlctl.loadkind = 0;
    ctx.run.anlctl.ncycles = 10.0;
    run(status);
    EXPECT_LT(rel(A.LAYEQD1(1, 2), sum), 1e-9) << code;
  }
}

// ---------------------------------------------------------------------------------------
// Equivalent depth.

TEST(StiffClayEqDepth, WedgeRootAndFlowBeyondTheTransition) {
  const double b = 24.0, c = 10.0, g = 0.04;
  // xr = (9c - 3ca) b / (0.5c + gamma b) = 60*24 / 5.96
  const double xr = 1440.0 / 5.96;
  const double a1 = 3.0 * c * b, a2 = 0.25 * c + 0.5 * g * b;
  for (double z : {5.0, 60.0, 200.0}) {
    EXPECT_NEAR(eqdepth_stiffclay(a1 * z + a2 * z * z, b, c, c, g), z, 1e-9) << z;
  }
  const double Fxr = a1 * xr + a2 * xr * xr;
  EXPECT_NEAR(eqdepth_stiffclay(Fxr + 2160.0 * 15.0, b, c, c, g), xr + 15.0, 1e-9);
}

// Two identical layers with the layered-soil method on: the equivalent depth of the lower
// layer's top tends to its true depth (120 in) as the node spacing shrinks.
TEST_F(StiffClayFrame, IdenticalLayersTendToTheTrueDepth) {
  for (int code : {3, 10}) {
    double prev = 1e9;
    for (double h : {12.0, 6.0, 3.0, 1.5}) {
      const int n = static_cast<int>(240.0 / h + 0.5);
      pile(n, h);
      soil({{0.0, 120.0, code, 10.0, 0.04, 0.005, 0.0, 500.0}, {120.0, 480.0, code, 10.0, 0.04, 0.005, 0.0, 500.0}});
      ctx.run.anlctl.ctl(16) = 1;
      ctx.run.anlctl.ctl(17) = 0;
      for (int j = 1; j <= n + 1; ++j) DEFL[j] = 0.2;
      int status = 0;
      run(status);
      ASSERT_EQ(status, 0);
      const double err = std::fabs(ctx.run.arrays.LAYEQD2(1, 2) - 120.0);
      EXPECT_LT(err, h) << code << " " << h;
      EXPECT_LT(err, prev) << code << " " << h;
      prev = err;
    }
    EXPECT_LT(prev, 0.8);
  }
}

// Stiff clay under soft clay: the equivalent depth comes from the soft clay's layer sum,
// once per pile and layer, and later calls keep it.
TEST_F(StiffClayFrame, EquivalentDepthOnceAndKept) {
  pile(20, 12.0);
  soil({{0.0, 60.0, 1, 20.0, 0.04, 0.01}, {60.0, 480.0, 3, 10.0, 0.04, 0.005}});
  ctx.run.anlctl.ctl(16) = 1;
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.2;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const double F = ctx.run.arrays.LAYEQD1(1, 1);
  ASSERT_GT(F, 0.0);
  const double zeq = ctx.run.arrays.LAYEQD2(1, 2);
  EXPECT_NEAR(zeq, eqdepth_stiffclay(F, 24.0, 10.0, 10.0, 0.04), 1e-9);
  EXPECT_NEAR(zeq, (-720.0 + std::sqrt(720.0 * 720.0 + 4.0 * 2.98 * F)) / (2.0 * 2.98), 1e-9);
  EXPECT_GT(zeq, 60.0);  // the stiffer soft clay above pushes it down
  // node 8 (x = 84) is built at zeq + 24
  const StiffClayCurve cv = stiffclay_curve(3, 1, 0.0, 10.0, 10.0, 0.04, 0.005, 0.0, 24.0, zeq + 24.0);
  EXPECT_LT(rel(ESEC[8] * 0.2, cv.p(0.2)), 1e-9);
  // a later call keeps it although the layer above changed
  ctx.tables.soilcurves.SCCOHES(1) = ctx.tables.soilcurves.SCCOHES(2) = 40.0;
  run(status);
  EXPECT_EQ(ctx.run.arrays.LAYEQD2(1, 2), zeq);
}

// ---------------------------------------------------------------------------------------
// Report.

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Only the lines closed by a line end: a report line left open does not count.
std::vector<std::string> lines_of(const std::string& t) { return trelk::testutil::ended_lines(t); }

class StiffClayReport : public PyFixture {
 protected:
  // Node 1 placed at depth x in one layer, as the p-y report places it.
  void request(int code, double x, int loadkind = 1, double N = 0.0) {
    pile(20, 12.0);
    soil({{0.0, 480.0, code, 10.0, 0.04, 0.005, 0.0, 500.0}});
    auto& A = ctx.run.arrays;
    A.NODEDEPTH(1, 1) = A.NODEXP(1, 1) = x;
    A.NODEDEPTH(1, 2) = A.NODEXP(1, 2) = x + 12.0;
    A.LAYNODE2(1, 1) = A.LAYNODE1(1, 1) = 1;
    ctx.state.pyreport.curveout = 1;
    ctx.state.pyreport.pyprint = 1;
    ctx.run.anlctl.loadkind = loadkind;
    ctx.run.anlctl.ncycles = N;
    ctx.state.pyreport.npts = 0;
  }
};

TEST_F(StiffClayReport, HeaderAndPointsOfTheStaticExample) {
  request(3, 60.0);
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const auto lines = lines_of(contents(pytest::kEcho));
  ASSERT_EQ(lines.size(), 8u + 17u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "          DEPTH BELOW GS     DIAM        C       CAVG      GAMMA       E50");
  EXPECT_EQ(lines[2], "                FT            IN     LBS/FT**2 LBS/FT**2 LBS/FT**3");
  EXPECT_EQ(lines[3], "                5.00         24.000  0.14E+04  0.14E+04  0.69E+02  0.5000E-02");
  EXPECT_EQ(lines[4], "             EQ. DEPTH =    5.00 FT");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], spaces(38) + "Y" + spaces(19) + "P");
  EXPECT_EQ(lines[7], spaces(38) + "IN" + spaces(15) + "LBS/IN");
  // the rows: 21 blanks, the deflection and the resistance in fields of 20, a blank; the
  // ladder is the fractions of yult = 4.8 in, the curve 0.5 pu (y / 0.3)^0.25
  const double frac[17] = {0, 0.00025, 0.0025, 0.0075, 0.02, 0.04, 0.06, 0.10, 0.15,
                           0.225, 0.30, 0.40, 0.50, 0.65, 0.80, 1.0, 1.2};
  for (int k = 1; k <= 17; ++k) {
    const std::string& r = lines[7 + k];
    ASSERT_EQ(r.size(), 62u) << k;
    EXPECT_EQ(r.substr(0, 21), spaces(21));
    const double y = std::stod(r.substr(21, 20)), p = std::stod(r.substr(41, 20));
    const double ye = frac[k - 1] * 4.8;
    const double pe = ye <= 4.8 ? 0.5 * 1077.6 * std::pow(ye / 0.3, 0.25) : 1077.6;
    EXPECT_NEAR(y, ye, 1e-5 * ye + 1e-12) << k;
    EXPECT_NEAR(p, pe, 1e-5 * pe + 1e-12) << k;
  }
  EXPECT_EQ(lines[8].substr(21), "             0.00000             0.00000 ");
  // no small-deflection warning
  for (const auto& l : lines) EXPECT_EQ(l.find("WARNING"), std::string::npos);

  // PLOTFILE: the node coordinate first, then the 17 points
  const auto plot = lines_of(contents(pytest::kPlot));
  ASSERT_EQ(plot.size(), 18u);
  EXPECT_DOUBLE_EQ(std::stod(plot[0]), 60.0);
  EXPECT_EQ(plot[16], "   4.8000000       1077.6000    ");
}

TEST_F(StiffClayReport, CyclicLadderStretchesWithYult) {
  request(10, 90.0, 0, 100.0);
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const auto lines = lines_of(contents(pytest::kEcho));
  ASSERT_EQ(lines.size(), 25u);
  // yult = (16 + 9.6 * 2) * 2.5 * 0.005 * 24 = 10.56; the last point is 1.2 yult
  EXPECT_NEAR(std::stod(lines[24].substr(21, 20)), 1.2 * 10.56, 1e-4);
  EXPECT_NEAR(std::stod(lines[23].substr(21, 20)), 10.56, 1e-4);
}

TEST_F(StiffClayReport, CurveKindsOfTheCurveFile) {
  for (int code : {3, 10}) {
    request(code, 60.0);
    ctx.state.curvepoint.flag = 1;
    int status = 0;
    run(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ctx.state.curvepoint.ptkind, code);
    EXPECT_NEAR(ctx.state.curvepoint.ptres(16), 1077.6, 1e-3);
  }
}

// ---------------------------------------------------------------------------------------
// The input check: consistent units have no stiff-clay e50 or k default.

class ClayInputCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = trelk::testutil::make_temp_dir("claychk");
    ASSERT_FALSE(dir_.empty());
    ASSERT_EQ(ctx.run.units.open(pytest::kRuntime, dir_ + "/runtime.txt", io::Access::Write), 0);
  }
  void TearDown() override {
    ctx.run.units.close_all();
    trelk::testutil::remove_dir(dir_);
  }
  // One layer of the code with e50 and k at both points (9 values per point).
  void layer(int i, int code, double e50_top, double e50_bot, double k_top, double k_bot) {
    auto& si = edit_input(ctx).soilinput;
    si.nlayers = std::max(si.nlayers, i);
    auto& L = si.layer(i);
    L.code = code;
    L.xtop = 10.0 * (i - 1);
    L.xbot = 10.0 * i;
    L.npts = 2;
    L.nvals = 9;
    for (int p = 1; p <= 2; ++p) {
      L.val(p, 1) = 100.0;
      L.val(p, 2) = 1000.0;
      L.val(p, 4) = p == 1 ? k_top : k_bot;
      L.val(p, 6) = p == 1 ? e50_top : e50_bot;
    }
  }
  std::string runtime() {
    ctx.run.units.close(pytest::kRuntime);
    return pytest::slurp(dir_ + "/runtime.txt");
  }
  RunContext ctx;
  std::string dir_;
};

TEST_F(ClayInputCheck, ConsistentUnitsRefuseE50OrKOfZeroOrLess) {
  struct Case {
    int code;
    double e50t, e50b, kt, kb;
    bool refused;
    const char* text;
  };
  const Case cases[] = {
      {3, 0.005, 0.005, 0.0, 0.0, false, ""},  // code 3 uses no k
      {3, 0.005, 0.0, 100.0, 100.0, true, "LAYER 2 (SOIL MODEL 3) HAS E50 = 0.0000E+00 AT POINT 2"},
      {10, -0.01, 0.005, 100.0, 100.0, true, "LAYER 2 (SOIL MODEL 10) HAS E50 = -1.0000E-02 AT POINT 1"},
      {10, 0.005, 0.005, 100.0, 0.0, true, "LAYER 2 (SOIL MODEL 10) HAS K = 0.0000E+00 AT POINT 2"},
      {2, 0.005, 0.005, -5.0, 100.0, true, "LAYER 2 (SOIL MODEL 2) HAS K = -5.0000E+00 AT POINT 1"},
      {2, 0.0, 0.005, 100.0, 100.0, true, "LAYER 2 (SOIL MODEL 2) HAS E50 = 0.0000E+00 AT POINT 1"},
      {14, 0.0, 0.0, 100.0, 100.0, false, ""},  // code 14 has an e50 default in every unit system
      {14, 0.01, 0.01, 100.0, 0.0, true, "LAYER 2 (SOIL MODEL 14) HAS K = 0.0000E+00 AT POINT 2"},
      {1, 0.0, 0.0, 0.0, 0.0, false, ""},
      {2, 0.005, 0.005, 100.0, 100.0, false, ""},
  };
  for (const Case& c : cases) {
    edit_input(ctx).soilinput.nlayers = 0;
    ctx.run.anlctl.ctl(1) = 3;
    layer(1, 1, 0.0, 0.0, 0.0, 0.0);
    layer(2, c.code, c.e50t, c.e50b, c.kt, c.kb);
    int status = 0;
    run::check_soil_models(ctx, status);
    const std::string text = runtime();
    if (c.refused) {
      EXPECT_EQ(status, kStatusInputError) << c.code;
      EXPECT_NE(text.find("**** INPUT ERROR ****"), std::string::npos);
      EXPECT_NE(text.find(c.text), std::string::npos) << text;
    } else {
      EXPECT_EQ(status, 0) << c.code << text;
      EXPECT_TRUE(text.empty());
    }
    ASSERT_EQ(ctx.run.units.open(pytest::kRuntime, dir_ + "/runtime.txt", io::Access::Write), 0);
    // US customary and SI units have the defaults: nothing is refused
    for (int u : {1, 2}) {
      ctx.run.anlctl.ctl(1) = u;
      status = 0;
      run::check_soil_models(ctx, status);
      EXPECT_EQ(status, 0) << c.code << " units " << u;
    }
  }
}

TEST_F(ClayInputCheck, AValueNotGivenCountsAsZero) {
  ctx.run.anlctl.ctl(1) = 3;
  layer(1, 3, 0.005, 0.005, 0.0, 0.0);
  edit_input(ctx).soilinput.layer(1).nvals = 5;  // no e50 given
  int status = 0;
  run::check_soil_models(ctx, status);
  EXPECT_EQ(status, kStatusInputError);
}

}  // namespace pystiffclay_test
}  // namespace trelk::soil
