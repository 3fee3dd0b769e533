// Rock p-y curves: weak rock and vuggy limestone against the methods worked by hand, the
// zero-strength stop, the layer sums, the report headers and rows byte for byte, the
// number of load cycles, the krm input check.
#include "soil/pyrock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/status.hpp"
#include "io/single_precision.hpp"
#include "py_fixture.hpp"
#include "report/common/labels.hpp"
#include "run/input.hpp"
#include "soil/cycles.hpp"
#include "soil/pyliqsand.hpp"
#include "soil_fixture.hpp"
#include "run/inputedit.hpp"

namespace trelk::soil {
namespace pyrock_test {

using pytest::SoilLayer;

constexpr double kXr = 1e-8;  // what the depth below the top of rock carries on top

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// ---------------------------------------------------------------------------------------
// Weak rock, one node by hand.

// qu = 500 psi (s = 250), b = 24 in, RQD = 50, Em = 1e5 psi, krm = 0.0005, 24 in below the
// top: alpha_r = 2/3, pur = 2/3 * 500 * (24 + 1.4 * 24) = 19200,
// Kir = 1e5 * (100 + 400 * 24 / 72) = 2.33333e7, yrm = 0.012.
TEST(WeakRockCurve, ShallowNodeByHand) {
  const WeakRockCurve cv = weakrock_curve(24.0, 250.0, 50.0, 0.0005, 1e5, 24.0 + kXr);
  EXPECT_NEAR(cv.alphar, 2.0 / 3.0, 1e-12);
  EXPECT_NEAR(cv.pur / 19200.0, 1.0, 1e-5);
  EXPECT_NEAR(cv.Kir / 2.33333e7, 1.0, 1e-5);
  EXPECT_NEAR(cv.yrm / 0.012, 1.0, 1e-5);
  // ya = (0.5 pur / (yrm^0.25 Kir))^(4/3)
  EXPECT_NEAR(cv.ya / 1.3365919e-4, 1.0, 1e-5);
}

// qu = 1000 psi, b = 36 in, RQD = 75, Em = 2e5 psi, krm = 0.0001, 48 in below the top.
TEST(WeakRockCurve, SecondNodeByHandAndItsCurve) {
  const WeakRockCurve cv = weakrock_curve(36.0, 500.0, 75.0, 0.0001, 2e5, 48.0 + kXr);
  EXPECT_NEAR(cv.pur / 51600.0, 1.0, 1e-5);
  EXPECT_NEAR(cv.Kir / 5.55556e7, 1.0, 1e-5);
  EXPECT_NEAR(cv.yrm / 0.0036, 1.0, 1e-5);
  EXPECT_NEAR(cv.ya / 2.34651e-4, 1.0, 1e-5);
  // continuous at ya: the initial line meets the quarter-power curve
  EXPECT_NEAR(cv.Kir * cv.ya / 13036.2, 1.0, 1e-5);
  EXPECT_NEAR(0.5 * cv.pur * std::pow(cv.ya / cv.yrm, 0.25) / 13036.2, 1.0, 1e-5);
  EXPECT_NEAR(cv.p(cv.ya) / 13036.2, 1.0, 1e-5);
  EXPECT_NEAR(cv.p(cv.ya * 0.999999) / 13036.2, 1.0, 1e-5);
  EXPECT_DOUBLE_EQ(cv.p(1e-4), cv.Kir * 1e-4);  // on the initial line
  EXPECT_NEAR(cv.p(0.01) / 33307.7, 1.0, 1e-5);
  EXPECT_NEAR(cv.p(16.0 * cv.yrm) / 51600.0, 1.0, 1e-5);
  EXPECT_EQ(cv.p(1.0), cv.pur);  // flat beyond 16 yrm
  EXPECT_EQ(cv.p(0.0), 0.0);
  EXPECT_TRUE(cv.initial(0.0));
  EXPECT_TRUE(cv.initial(cv.ya * 0.5));
  EXPECT_FALSE(cv.initial(cv.ya));
}

TEST(WeakRockCurve, LadderFromYaTo20Yrm) {
  const WeakRockCurve cv = weakrock_curve(36.0, 500.0, 75.0, 0.0001, 2e5, 48.0 + kXr);
  const double f[14] = {0.01, 0.02, 0.04, 0.06, 0.08, 0.10, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
  EXPECT_EQ(cv.ladder(1), cv.ya);
  for (int k = 2; k <= 15; ++k) {
    EXPECT_NEAR(cv.ladder(k), cv.ya + f[k - 2] * (0.0576 - cv.ya), 1e-7 * cv.ladder(k)) << k;
    EXPECT_GT(cv.ladder(k), cv.ladder(k - 1)) << k;
  }
  EXPECT_NEAR(cv.ladder(16), 16.0 * 0.0036, 1e-12);
  EXPECT_NEAR(cv.ladder(17), 0.072, 1e-12);
}

TEST(WeakRockCurve, ShallowAndDeepFormsMeetAtThreeWidths) {
  for (double b : {12.0, 24.0, 36.0}) {
    const WeakRockCurve at = weakrock_curve(b, 400.0, 30.0, 0.0002, 1.5e5, 3.0 * b);
    const WeakRockCurve deep = weakrock_curve(b, 400.0, 30.0, 0.0002, 1.5e5, 3.0 * b * (1.0 + 1e-12));
    // at 3 b exactly the shallow forms: (b + 1.4 * 3b) = 5.2 b and 100 + 400 = 500
    EXPECT_EQ(at.Kir, at.Em * (sp(100.0) + sp(400.0) * (3.0 * b) / (sp(3.0) * b)));
    EXPECT_NEAR(at.pur / deep.pur, 1.0, 1e-7) << b;
    EXPECT_NEAR(at.Kir / deep.Kir, 1.0, 1e-7) << b;
    EXPECT_EQ(deep.Kir, sp(500.0) * 1.5e5);
  }
}

TEST(WeakRockCurve, RqdLimits) {
  EXPECT_NEAR(weakrock_curve(24.0, 250.0, 100.0, 0.0005, 1e5, 24.0).alphar, 1.0 / 3.0, 1e-12);
  EXPECT_EQ(weakrock_curve(24.0, 250.0, 0.0, 0.0005, 1e5, 24.0).alphar, 1.0);
}

// ---------------------------------------------------------------------------------------
// Vuggy limestone, one node by hand.

TEST(LimestoneCurve, NodesByHand) {
  const LimestoneCurve a = limestone_curve(24.0, 1000.0);
  EXPECT_NEAR(a.y1 / 0.0096, 1.0, 1e-5);
  EXPECT_NEAR(a.pu / 24000.0, 1.0, 1e-5);

  const LimestoneCurve c = limestone_curve(30.0, 300.0);
  EXPECT_NEAR(c.y1 / 0.012, 1.0, 1e-5);
  EXPECT_NEAR(c.p1 / 7200.0, 1.0, 1e-5);
  EXPECT_NEAR(c.pu / 9000.0, 1.0, 1e-5);
  EXPECT_NEAR(c.y2 / 0.072, 1.0, 1e-5);
  EXPECT_NEAR(c.p(0.006) / 3600.0, 1.0, 1e-5);
  EXPECT_NEAR(c.p(0.03) / 7740.0, 1.0, 1e-5);
  // p1 from both sides of y1, pu from y2 on
  EXPECT_NEAR(c.p(c.y1), c.p1, 1e-9);
  EXPECT_NEAR(c.p(c.y1 * (1.0 - 1e-12)), c.p1, 1e-6);
  EXPECT_NEAR(c.p(c.y2 * (1.0 - 1e-12)), c.pu, 1e-6);
  EXPECT_EQ(c.p(c.y2), c.pu);
  EXPECT_EQ(c.p(5.0), c.pu);
  EXPECT_EQ(c.small_modulus(), sp(2000.0) * 300.0);
  // 0.0004 enters as its single-precision value
  EXPECT_EQ(c.y1, 0.00039999998989515007 * 30.0);
}

TEST(LimestoneCurve, LadderInFifteenthsOfY2) {
  const LimestoneCurve c = limestone_curve(30.0, 300.0);
  EXPECT_EQ(c.ladder(1), 0.0);
  for (int k = 1; k <= 17; ++k) EXPECT_NEAR(c.ladder(k), (k - 1) * c.y2 / 15.0, 1e-15) << k;
  EXPECT_NEAR(c.ladder(16), c.y2, 1e-15);
  EXPECT_NEAR(c.ladder(17), 16.0 * c.y2 / 15.0, 1e-15);
}

// su = 0: the second break takes y1 + (b - 2000 y1) / 100 (0.0024 b), which the general
// form gives for every other su, and the curve is 0 everywhere.
TEST(LimestoneCurve, ZeroStrengthHasAFiniteSecondBreak) {
  const LimestoneCurve z = limestone_curve(24.0, 0.0);
  const LimestoneCurve a = limestone_curve(24.0, 1000.0);
  ASSERT_TRUE(std::isfinite(z.y2));
  EXPECT_NEAR(z.y2, 0.0576, 1e-8);
  EXPECT_NEAR(z.y2, a.y2, 1e-15);
  for (double y : {0.0, 0.001, 0.0096, 0.03, 0.0576, 1.0}) EXPECT_EQ(z.p(y), 0.0) << y;
  EXPECT_EQ(z.small_modulus(), 0.0);
  for (int k = 1; k <= 17; ++k) EXPECT_TRUE(std::isfinite(z.ladder(k)));
}

// ---------------------------------------------------------------------------------------
// Through the frame.

class Rock : public pytest::PyFixture {
 protected:
  // Rock-mass modulus of every point of layer i (the fixture's layers have none).
  void em(int i, double v) {
    ctx.tables.soilcurves.SCEROCK(2 * i - 1) = v;
    ctx.tables.soilcurves.SCEROCK(2 * i) = v;
  }
  // Strength (qu) of layer i from top to bottom.
  void qu(int i, double top, double bot) {
    ctx.tables.soilcurves.SCCOHES(2 * i - 1) = top;
    ctx.tables.soilcurves.SCCOHES(2 * i) = bot;
  }
  // Report mode: node 1 of the pile at x in layer 1 (print request 1, the ladder).
  void request_at(double x, double dx) {
    auto& A = ctx.run.arrays;
    A.NODEDEPTH(1, 1) = A.NODEXP(1, 1) = x;
    A.NODEDEPTH(1, 2) = A.NODEXP(1, 2) = x + dx;
    for (int L = 1; L <= ctx.tables.soillayers.NLAYER; ++L) A.LAYNODE2(1, L) = A.LAYNODE1(1, L) = 0;
    A.LAYNODE2(1, 1) = A.LAYNODE1(1, 1) = 1;
    ctx.state.pyreport.curveout = 1;
    ctx.state.pyreport.pyprint = 1;
    ctx.state.pyreport.npts = 0;
  }
};

// The first hand node, 24 in below the top of a first layer of uniform strength (node 3 of
// a pile of 12 in increments with its head on the ground line).
TEST_F(Rock, WeakRockNodesOfTheFirstLayer) {
  pile(20, 12.0);
  soil({{0.0, 480.0, 9, 500.0, 0.05, 0.0005, 50.0}});
  em(1, 1e5);
  const WeakRockCurve cv = weakrock_curve(24.0, 250.0, 50.0, 0.0005, 1e5, 24.0 + kXr);
  ASSERT_NEAR(cv.pur, 19200.0, 1e-3);
  DEFL[3] = 0.01;
  DEFL[4] = -1e-5;  // on the initial line at 36 in
  DEFL[5] = 0.0;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const double p3 = 0.5 * 19200.0 * std::pow(0.01 / 0.012, 0.25);
  EXPECT_NEAR(PREAC[3] / -p3, 1.0, 1e-7);
  EXPECT_NEAR(ESEC[3] / (p3 / 0.01), 1.0, 1e-7);
  const WeakRockCurve c4 = weakrock_curve(24.0, 250.0, 50.0, 0.0005, 1e5, 36.0 + kXr);
  EXPECT_EQ(ESEC[4], c4.Kir);
  EXPECT_NEAR(PREAC[4], c4.Kir * 1e-5, 1e-9);  // deflection negative: reaction positive
  EXPECT_EQ(ESEC[5], weakrock_curve(24.0, 250.0, 50.0, 0.0005, 1e5, 48.0 + kXr).Kir);  // y = 0
  EXPECT_EQ(PREAC[5], 0.0);
  EXPECT_EQ(ESEC[1], 0.0);  // on the ground line: no soil
}

// Reduction factors: on the initial line the modulus is Kir as it stands; beyond it the
// frame's secant rule carries the multipliers.
TEST_F(Rock, WeakRockSecantRuleWithMultipliers) {
  pile(20, 12.0);
  soil({{0.0, 480.0, 9, 500.0, 0.05, 0.0005, 50.0}});
  em(1, 1e5);
  ctx.run.arrays.PFACTP1(1) = 0.8;
  ctx.run.arrays.PFACTY1(1) = 2.0;
  DEFL[3] = 0.01;
  DEFL[4] = 1e-5;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const double p3 = 0.5 * 19200.0 * std::pow(0.01 / 0.012, 0.25);
  EXPECT_NEAR(ESEC[3] / (0.8 * p3 / 0.01 / 2.0), 1.0, 1e-7);
  EXPECT_NEAR(PREAC[3] / (-0.8 * p3), 1.0, 1e-7);
  const WeakRockCurve c4 = weakrock_curve(24.0, 250.0, 50.0, 0.0005, 1e5, 36.0 + kXr);
  EXPECT_EQ(ESEC[4], c4.Kir);
  EXPECT_NEAR(PREAC[4], -0.8 * c4.Kir * 1e-5, 1e-9);
}

// A lower weak-rock layer whose strength grows linearly (qu = x + 80, s = qu / 2): the
// analysis averages s by the trapezoid from the layer's first node; the layer sum holds
// h pur after the first node and (bottom - x) pur at the last; no equivalent depth.
TEST_F(Rock, WeakRockLowerLayerAveragesFromItsFirstNode) {
  pile(20, 12.0);
  soil({{0.0, 120.0, 1}, {120.0, 240.0, 9, 0.0, 0.05, 0.0002, 30.0}});
  em(2, 2e5);
  qu(2, 200.0, 320.0);
  ctx.run.anlctl.ctl(16) = 1;  // layered soil: equivalent depths for the other models
  ASSERT_EQ(ctx.run.arrays.LAYNODE2(1, 2), 12);  // x = 132
  ASSERT_EQ(ctx.run.arrays.LAYNODE1(1, 2), 21);  // x = 240
  for (int j = 1; j <= 21; ++j) DEFL[j] = 2.0;  // beyond 16 yrm: p = pur
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  double sum = 0.0;
  for (int j = 12; j <= 21; ++j) {
    const double x = 12.0 * (j - 1);
    const double s = (x + 80.0) / 2.0, s1 = (132.0 + 80.0) / 2.0;
    const double sa = (j == 12) ? s1 : 0.5 * (s1 + s);  // trapezoid of a linear s
    const WeakRockCurve cv = weakrock_curve(24.0, sa, 30.0, 0.0002, 2e5, (x - 120.0) + kXr);
    EXPECT_NEAR(PREAC[j] / -cv.pur, 1.0, 1e-12) << j;
    if (j > 12) sum += 12.0 * cv.pur;
  }
  EXPECT_NEAR(ctx.run.arrays.LAYEQD1(1, 2) / sum, 1.0, 1e-12);  // the last node stands on the bottom
  EXPECT_EQ(ctx.run.arrays.LAYEQD2(1, 2), 0.0);
}

TEST_F(Rock, WeakRockLayerSumReachesTheLayerBottom) {
  pile(20, 12.0);
  soil({{0.0, 300.0, 9, 500.0, 0.05, 0.0005, 50.0}});
  em(1, 1e5);
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  // nodes 2..21 (x = 12..240), then 60 in of layer below the tip at the deepest pur
  double sum = 0.0;
  for (int j = 2; j <= 21; ++j) {
    const double x = 12.0 * (j - 1);
    sum += 12.0 * weakrock_curve(24.0, 250.0, 50.0, 0.0005, 1e5, x + kXr).pur;
  }
  sum += 60.0 * weakrock_curve(24.0, 250.0, 50.0, 0.0005, 1e5, 240.0 + kXr).pur;
  EXPECT_NEAR(ctx.run.arrays.LAYEQD1(1, 1) / sum, 1.0, 1e-12);
}

// The rock builders take no part in the embedded-cap pass: the pile width at every node,
// no cap resistance.
TEST_F(Rock, RockTakesNoCapPass) {
  for (int code : {9, 6}) {
    std::vector<double> esec[2], preac[2];
    for (int cap : {0, 1}) {
      pile(20, 12.0, 24.0, 0.0, -12.0);  // ground line 12 in above the head
      soil({{-12.0, 480.0, code, 500.0, 0.05, 0.0005, 50.0}});
      em(1, 1e5);
      ctx.run.anlctl.ctl(3) = cap;
      ctx.tables.capanl.capwid = 120.0;
      edit_input(ctx).caprec.capthkx = 24.0;
      ctx.run.arrays.PILEGRDX1(1) = -7.0;
      for (int j = 1; j <= 21; ++j) DEFL[j] = 0.02 * j;
      int status = 0;
      run(status);
      ASSERT_EQ(status, 0);
      EXPECT_EQ(ctx.run.arrays.PILEGRDX1(1), -7.0);
      esec[cap] = ESEC;
      preac[cap] = PREAC;
    }
    EXPECT_EQ(esec[0], esec[1]) << code;
    EXPECT_EQ(preac[0], preac[1]) << code;
    EXPECT_NE(esec[0][1], 0.0) << code;  // node 1 stands in the rock
  }
}

// Zero strength: at the layer's first node pur = 0 and no status.
TEST_F(Rock, WeakRockZeroStrengthAtTheFirstNodeGivesNoResistance) {
  pile(20, 12.0, 24.0, 0.0, -12.0);
  soil({{0.0, 480.0, 9, 0.0, 0.05, 0.0005, 50.0}});
  em(1, 1e5);
  qu(1, 0.0, 480.0);
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.05;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(PREAC[1], 0.0);
  EXPECT_EQ(ESEC[1], 0.0);
  EXPECT_LT(PREAC[2], 0.0);
}

// Zero strength below the first node: status 21, its record to the echo and then to the
// runtime file, and the layer ends there.
TEST_F(Rock, WeakRockZeroStrengthBelowTheFirstNodeStops) {
  pile(20, 12.0);
  soil({{0.0, 120.0, 1}, {120.0, 480.0, 9, 0.0, 0.05, 0.0005, 50.0}});
  em(2, 1e5);
  for (int j = 1; j <= 21; ++j) {
    DEFL[j] = 0.05;
    ESEC[j] = -1.0;
  }
  int status = 0;
  run(status);
  EXPECT_EQ(status, 21);
  EXPECT_EQ(ESEC[12], 0.0);   // the first node: pur = 0
  EXPECT_EQ(ESEC[13], -1.0);  // never reached
  const std::string rec = std::string("\n") + spaces(7) + "--------------------WARNING----------------------\n" +
                          spaces(7) + "THE UNIAXIAL COMPRESION STRENGTH IS 0 FOR WEAK ROCK \n" + spaces(7) +
                          "ACCORDING TO THE INPUT DATA.\n" + spaces(7) +
                          "PLEASE ENTER THE CORRECT VALUE AND RUN IT AGAIN.\n";
  EXPECT_EQ(contents(pytest::kEcho), rec);
  EXPECT_EQ(contents(pytest::kRuntime), rec);
}

// The zero-strength record is written from inside the parallel pile loops: under each
// channel's line lock, so the builder waits while another thread holds it.
TEST_F(Rock, WeakRockZeroStrengthWaitsForTheLineLock) {
  for (const int ch : {pytest::kEcho, pytest::kRuntime}) {
    pile(20, 12.0);
    soil({{0.0, 120.0, 1}, {120.0, 480.0, 9, 0.0, 0.05, 0.0005, 50.0}});
    em(2, 1e5);
    for (int j = 1; j <= 21; ++j) DEFL[j] = 0.05;
    int status = 0;
    std::atomic<bool> done{false};
    std::thread t;
    {
      std::lock_guard<std::mutex> g(ctx.run.units.lock(ch));
      t = std::thread([&] {
        run(status);
        done = true;
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      EXPECT_FALSE(done) << "channel " << ch;
    }
    t.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(status, 21);
  }
}

TEST_F(Rock, LimestoneThroughTheFrame) {
  pile(20, 12.0);
  soil({{0.0, 120.0, 1}, {120.0, 480.0, 6, 2000.0, 0.05, 0.0005, 0.0}});
  ctx.run.anlctl.ctl(16) = 1;
  DEFL[13] = 0.005;   // x = 144, on the first line
  DEFL[14] = 0.03;    // second line
  DEFL[15] = -1.0;    // flat
  DEFL[16] = 5e-15;   // below 1e-14: 2000 su
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const LimestoneCurve c = limestone_curve(24.0, 1000.0);
  EXPECT_NEAR(ESEC[13], 2000.0 * 1000.0, 1e-3);
  EXPECT_NEAR(PREAC[14], -(c.p1 + 100.0 * 1000.0 * (0.03 - c.y1)), 1e-6);
  EXPECT_EQ(PREAC[15], 24000.0);
  EXPECT_EQ(ESEC[15], 24000.0);
  EXPECT_EQ(ESEC[16], sp(2000.0) * 1000.0);
  EXPECT_EQ(ctx.run.arrays.LAYEQD1(1, 2), 0.0);
  EXPECT_EQ(ctx.run.arrays.LAYEQD2(1, 2), 0.0);
}

TEST_F(Rock, LimestoneZeroStrengthIsFiniteThroughTheFrame) {
  pile(20, 12.0);
  soil({{0.0, 480.0, 6, 0.0, 0.05, 0.0005, 0.0}});
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.001 * j;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  for (int j = 1; j <= 21; ++j) {
    EXPECT_EQ(ESEC[j], 0.0) << j;
    EXPECT_EQ(PREAC[j], 0.0) << j;
  }
}

// ---------------------------------------------------------------------------------------
// Report mode, byte for byte.

TEST_F(Rock, WeakRockReportHeaderAndRows) {
  pile(20, 12.0);
  soil({{0.0, 480.0, 9, 500.0, 0.05, 0.0005, 50.0}});
  em(1, 1e5);
  request_at(24.0, 12.0);
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const std::string echo = contents(pytest::kEcho);
  const std::string head = std::string("\n\n") +
                           "              DEPTH     DIAM       C         PU    GAMMA AVG      KRM\n"
                           "                FT       IN    LBS/IN**2 LBS/IN    LBS/FT**3\n"
                           "                2.00    24.000  0.25E+03  0.19E+05  0.86E+02   0.500E-03\n" +
                           spaces(37) + "Y" + spaces(19) + "P\n" + spaces(37) + "IN" + spaces(16) + "LBS/IN\n" +
                           "                                0.134E-03           0.312E+04\n";
  ASSERT_GE(echo.size(), head.size());
  EXPECT_EQ(echo.substr(0, head.size()), head);
  const auto lines = soiltest::lines_of(echo);
  ASSERT_EQ(lines.size(), 7u + 17u);
  // the last ladder point: 20 yrm = 0.24 in at pur = 19200
  EXPECT_EQ(lines.back(), spaces(21) + "           0.240E+00           0.192E+05");

  const auto plot = soiltest::lines_of(contents(pytest::kPlot));
  ASSERT_EQ(plot.size(), 18u);
  EXPECT_DOUBLE_EQ(std::stod(plot[0]), 24.0);
  // ya and p(ya) as the widened constants give them (1.4 as 1.399999976158142):
  // ya = 1.3365919544e-4, p = 3118.71456
  EXPECT_EQ(plot[1], "   1.33659195E-04    3118.7146    ");
  EXPECT_EQ(plot[17], "   0.24000000        19200.000    ");
}

TEST_F(Rock, WeakRockReportInKipsAndLowerLayerAverage) {
  // A lower layer prints the mean of the node's and the layer top's half strength.
  pile(20, 12.0);
  soil({{0.0, 120.0, 1, 5.0, 0.05}, {120.0, 480.0, 9, 0.0, 0.05, 0.0005, 50.0}});
  em(2, 1e5);
  qu(2, 200.0, 560.0);  // qu = x + 80
  auto& A = ctx.run.arrays;
  A.NODEDEPTH(1, 1) = A.NODEXP(1, 1) = 240.0;
  A.NODEDEPTH(1, 2) = A.NODEXP(1, 2) = 252.0;
  A.LAYNODE2(1, 1) = A.LAYNODE1(1, 1) = 0;
  A.LAYNODE2(1, 2) = A.LAYNODE1(1, 2) = 1;
  ctx.state.pyreport.curveout = 1;
  ctx.state.pyreport.pyprint = 1;
  ctx.run.anlctl.ctl(20) = 1;
  report::UNITLABELS(ctx, 1, 1);
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  // s = 160, s_top = 100: sa = 130; xr = 120 + 1e-8 > 72: pur = 5.2 * 2/3 * 260 * 24
  const double pur = sp(5.2) * (2.0 / 3.0) * 260.0 * 24.0;
  const auto lines = soiltest::lines_of(contents(pytest::kEcho));
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[3], "                FT       IN    KIP/IN**2 KIP/IN    KIP/FT**3");
  EXPECT_EQ(lines[4], "               20.00    24.000  0.16E+00  0.22E+02  0.86E-01   0.500E-03");
  EXPECT_EQ(lines[6], spaces(37) + "IN" + spaces(16) + "KIP/IN");
  const auto plot = soiltest::lines_of(contents(pytest::kPlot));
  ASSERT_EQ(plot.size(), 18u);
  char want[64];
  std::snprintf(want, sizeof want, "%.3f", pur);
  EXPECT_NE(plot[17].find(want), std::string::npos) << plot[17];  // the plot keeps pounds
}

TEST_F(Rock, LimestoneReportHeaderAndRows) {
  pile(20, 12.0);
  soil({{0.0, 480.0, 6, 2000.0, 0.05, 0.0005, 0.0}});
  request_at(24.0, 12.0);
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const std::string echo = contents(pytest::kEcho);
  const std::string head = std::string("\n") +
                           "          DEPTH BELOW GS     DIAM        C\n"
                           "                FT            IN     LBS/IN**2\n"
                           "                2.00         24.000   0.1E+04\n" +
                           spaces(38) + "Y" + spaces(19) + "P\n" + spaces(38) + "IN" + spaces(15) + "LBS/IN\n";
  ASSERT_GE(echo.size(), head.size());
  EXPECT_EQ(echo.substr(0, head.size()), head);
  const auto lines = soiltest::lines_of(echo);
  ASSERT_EQ(lines.size(), 6u + 17u);
  // the column-print rows: 21 blanks, two fields of 20, a closing blank
  EXPECT_EQ(lines[6], spaces(21) + spaces(13) + "0.00000" + spaces(13) + "0.00000 ");
  EXPECT_EQ(lines[21], spaces(21) + spaces(11) + "0.0576000" + spaces(13) + "24000.0 ");

  const auto plot = soiltest::lines_of(contents(pytest::kPlot));
  ASSERT_EQ(plot.size(), 18u);
  EXPECT_DOUBLE_EQ(std::stod(plot[0]), 24.0);
  // y2 with 0.0004 acting as 0.00039999998989515007: 0.0576000046
  EXPECT_EQ(plot[16], "  5.76000046E-02    24000.000    ");
  EXPECT_EQ(plot[1], "   0.0000000        0.0000000    ");
}

// Curve-file mode: the curve kinds, and the stored points carry the multipliers.
TEST_F(Rock, CurveFileKindsAndPoints) {
  for (int code : {9, 6}) {
    pile(20, 12.0);
    soil({{0.0, 480.0, code, 500.0, 0.05, 0.0005, 50.0}});
    em(1, 1e5);
    request_at(24.0, 12.0);
    ctx.state.curvepoint.flag = 1;
    ctx.run.arrays.PFACTP1(1) = 0.5;
    ctx.run.arrays.PFACTY1(1) = 2.0;
    int status = 0;
    run(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ctx.state.curvepoint.ptkind, code);
    EXPECT_EQ(ctx.state.curvepoint.ptinsoil, 1);
    EXPECT_EQ(ctx.state.curvepoint.ptdepth, 24.0);
    if (code == 9) {
      const WeakRockCurve cv = weakrock_curve(24.0, 250.0, 50.0, 0.0005, 1e5, 24.0 + kXr);
      EXPECT_EQ(ctx.state.curvepoint.ptdefl(17), 2.0 * cv.ladder(17));
      EXPECT_EQ(ctx.state.curvepoint.ptres(17), 0.5 * cv.pur);
    } else {
      const LimestoneCurve cv = limestone_curve(24.0, 250.0);
      EXPECT_EQ(ctx.state.curvepoint.ptdefl(16), 2.0 * cv.ladder(16));
      EXPECT_EQ(ctx.state.curvepoint.ptres(16), 0.5 * cv.pu);
    }
    EXPECT_EQ(contents(pytest::kEcho), "");
  }
}

// ---------------------------------------------------------------------------------------
// The number of load cycles, once per case before the pile loop.

TEST(LoadCycles, RulesOfWeakRockAndLiquefiedSand) {
  struct Case {
    double n;
    bool rock, liq;
    double want;
  } cases[] = {
      {0.0, true, false, 1.0},  {-2.0, true, false, -2.0}, {5.0, true, false, 5.0},
      {0.0, false, true, 1.0},  {-2.0, false, true, 1.0},  {5.0, false, true, 5.0},
      {-2.0, true, true, 1.0},  {0.0, false, false, 0.0},  {-2.0, false, false, -2.0},
  };
  for (const auto& c : cases) EXPECT_EQ(cycles_rule(c.n, c.rock, c.liq), c.want) << c.n << c.rock << c.liq;
}

TEST(LoadCycles, AppliedFromTheProfile) {
  RunContext ctx;
  soiltest::set_profile(ctx, {{0.0, 120.0, 1}, {120.0, 240.0, 9}});
  ctx.run.anlctl.ncycles = 0.0;
  PYCYCLES(ctx);
  EXPECT_EQ(ctx.run.anlctl.ncycles, 1.0);
  ctx.run.anlctl.ncycles = -3.0;
  PYCYCLES(ctx);
  EXPECT_EQ(ctx.run.anlctl.ncycles, -3.0);  // weak rock turns only 0 into 1
  soiltest::set_profile(ctx, {{0.0, 120.0, 11}, {120.0, 240.0, 3}});
  PYCYCLES(ctx);
  EXPECT_EQ(ctx.run.anlctl.ncycles, 1.0);
  ctx.run.anlctl.ncycles = 20.0;
  PYCYCLES(ctx);
  EXPECT_EQ(ctx.run.anlctl.ncycles, 20.0);
  soiltest::set_profile(ctx, {{0.0, 120.0, 1}, {120.0, 240.0, 3}});
  ctx.run.anlctl.ncycles = 0.0;
  PYCYCLES(ctx);
  EXPECT_EQ(ctx.run.anlctl.ncycles, 0.0);
}

// The builders only read the word.
TEST_F(Rock, BuildersLeaveTheNumberOfCycles) {
  pile(20, 12.0);
  soil({{0.0, 120.0, 9, 500.0, 0.05, 0.0005, 50.0}, {120.0, 480.0, 11, 0.0, 0.03}});
  em(1, 1e5);
  for (double n : {0.0, -1.0}) {
    ctx.run.anlctl.ncycles = n;
    for (int j = 1; j <= 21; ++j) DEFL[j] = 0.01;
    int status = 0;
    run(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ctx.run.anlctl.ncycles, n);
  }
}

// ---------------------------------------------------------------------------------------
// The krm input check.

class KrmCheck : public soiltest::SoilFiles {
 protected:
  void layer(int i, int code, double krm_top, double krm_bot, int nvals = 9) {
    auto& si = edit_input(ctx).soilinput;
    si.nlayers = std::max(si.nlayers, i);
    auto& L = si.layer(i);
    L.number = i;
    L.code = code;
    L.xtop = 10.0 * (i - 1);
    L.xbot = 10.0 * i;
    L.npts = 2;
    L.nvals = nvals;
    for (int k = 1; k <= 2; ++k) {
      for (int v = 1; v <= nvals; ++v) L.val(k, v) = 1.0;
      if (nvals >= 6) L.val(k, 6) = k == 1 ? krm_top : krm_bot;
    }
  }
};

TEST_F(KrmCheck, RefusesAWeakRockLayerWithoutKrm) {
  ctx.run.anlctl.ctl(1) = 1;
  layer(1, 1, 0.0, 0.0);  // soft clay takes its default e50
  layer(2, 9, 0.0005, 0.0);
  int status = 0;
  run::check_soil_models(ctx, status);
  EXPECT_EQ(status, kStatusInputError);
  const std::string rt = runtime();
  EXPECT_NE(rt.find("**** INPUT ERROR ****"), std::string::npos);
  EXPECT_NE(rt.find("LAYER 2 (WEAK ROCK, SOIL MODEL 9) HAS KRM = 0.0000E+00 AT POINT 2"), std::string::npos) << rt;
}

TEST_F(KrmCheck, RefusesNegativeOrMissingKrmAndAcceptsPositive) {
  struct Case {
    double top, bot;
    int nvals, status;
  } cases[] = {{0.0005, 0.0001, 9, 0}, {-1e-4, 0.001, 9, kStatusInputError}, {0.0005, 0.0005, 5, kStatusInputError}};
  for (const auto& c : cases) {
    edit_input(ctx).soilinput = model::Soilinput{};
    layer(1, 9, c.top, c.bot, c.nvals);
    int status = 0;
    run::check_soil_models(ctx, status);
    EXPECT_EQ(status, c.status) << c.top << " " << c.nvals;
  }
}

}  // namespace pyrock_test
}  // namespace trelk::soil
