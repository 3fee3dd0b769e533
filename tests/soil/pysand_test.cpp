// Sand p-y curves (code 4): the node values and the curve against the method worked by
// hand, the ladder, the zero-friction stop, the report header, the curve file, the
// equivalent depth of layered sand, the k check of the input, and the pile loop of the
// sand family on several threads.
#include "soil/pysand.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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
#include "run/input.hpp"
#include "run/inputedit.hpp"

namespace {

using pytest::PyFixture;
using pytest::SoilLayer;
using namespace trelk::soil;
using trelk::sp;

using pytest::expect_rel;
using pytest::kPi;
using pytest::rad;

// The worked examples: first layer (zeq = z), US customary units.
SandNode static_example(double k = 60.0) {
  return sand_node(0.0361, rad(35.0), k, 24.0, 60.0, 60.0, sp(1.23), sp(0.86), 1, kPi);
}
SandNode cyclic_example() {
  return sand_node(0.04, rad(30.0), 25.0, 18.0, 36.0, 36.0, sp(1.03), sp(0.82), 1, kPi);
}

TEST(SandNode, StaticExampleByHand) {
  const SandNode n = static_example();
  expect_rel(n.pst, 563.78, 1e-5, "pst");
  expect_rel(n.psd, 2796.40, 1e-5, "psd");
  expect_rel(n.cv.pu, 693.45, 1e-5, "pu");
  expect_rel(n.cv.pm, 484.85, 1e-5, "pm");
  expect_rel(n.cv.Ki, 3600.0, 1e-12, "Ki");
  expect_rel(n.cv.yk, 0.076067, 1e-5, "yk");
  EXPECT_DOUBLE_EQ(n.cv.ym, 0.4);
  EXPECT_DOUBLE_EQ(n.cv.yu, 0.9);
}

TEST(SandNode, CyclicExampleByHand) {
  const SandNode n = cyclic_example();
  expect_rel(n.pst, 168.223, 1e-5, "pst");
  expect_rel(n.psd, 745.074, 1e-5, "psd");
  expect_rel(n.cv.pu, 173.269, 1e-5, "pu");
  expect_rel(n.cv.pm, 137.943, 1e-5, "pm");
  expect_rel(n.cv.yk, 0.128915, 1e-5, "yk");
  expect_rel(n.cv.p(0.5), 156.784, 1e-5, "p(0.5)");
  EXPECT_DOUBLE_EQ(n.cv.p(0.675), n.cv.pu);  // y = yu is on the plateau
  EXPECT_DOUBLE_EQ(n.cv.p(5.0), n.cv.pu);
}

// A node of a lower layer: the wedge (leading factor and bracket) at zeq, the flow at the
// true depth z, Ki = k zeq. Hand values for 35 degrees, gamma' 0.0361, b 24, k 60.
TEST(SandNode, LowerLayerWedgeAtZeqFlowAtZ) {
  // z = 120, zeq = 60: the wedge is the first-layer value at 60, the flow twice it.
  const SandNode a = sand_node(0.0361, rad(35.0), 60.0, 24.0, 120.0, 60.0, sp(1.23), sp(0.86), 1, kPi);
  expect_rel(a.pst, 563.782, 1e-5, "pst at zeq");
  expect_rel(a.psd, 5592.80, 1e-5, "psd at z");
  expect_rel(a.cv.pu, 1.23 * 563.782, 1e-5, "pu");
  expect_rel(a.cv.Ki, 3600.0, 1e-12, "Ki = k zeq");
  // z = 60, zeq = 200: the flow at the shallow true depth governs.
  const SandNode b = sand_node(0.0361, rad(35.0), 60.0, 24.0, 60.0, 200.0, sp(0.88), sp(0.50), 1, kPi);
  expect_rel(b.pst, 4881.80, 1e-5, "pst at zeq");
  expect_rel(b.psd, 2796.40, 1e-5, "psd at z");
  expect_rel(b.cv.pu, 0.88 * 2796.40, 1e-5, "pu from the flow");
  expect_rel(b.cv.pm, 0.50 * 2796.40, 1e-5, "pm from the flow");
}

TEST(SandNode, SegmentsAndTheirBoundaries) {
  const SandCurve cv = static_example().cv;
  // initial line up to yk, parabola C y^(1/n) from there to ym
  EXPECT_DOUBLE_EQ(cv.p(0.05), 3600.0 * 0.05);
  EXPECT_NEAR(cv.p(cv.yk), 3600.0 * cv.yk, 1e-9);
  EXPECT_NEAR(cv.p(0.2), cv.C * std::pow(0.2, 1.0 / cv.n), 1e-12);
  // the parabola reaches pm at ym: y = ym belongs to the straight segment
  EXPECT_NEAR(cv.C * std::pow(cv.ym, 1.0 / cv.n), cv.pm, 1e-9);
  EXPECT_DOUBLE_EQ(cv.p(cv.ym), std::fmin(cv.pm, cv.Ki * cv.ym));
  EXPECT_NEAR(cv.p(0.65), cv.pm + (0.65 - 0.4) * (cv.pu - cv.pm) / 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(cv.p(cv.yu), cv.pu);
}

// A small k: the initial line stays below the parabola up to ym (yk > ym), so the
// curve is the initial line, then the straight segment and the plateau, all cut to Ki y.
TEST(SandNode, InitialLineAboveYm) {
  const SandCurve cv = static_example(2.0).cv;  // Ki = 120
  ASSERT_GT(cv.yk, cv.ym);
  EXPECT_DOUBLE_EQ(cv.p(0.3), 120.0 * 0.3);
  EXPECT_DOUBLE_EQ(cv.p(cv.ym), std::fmin(cv.pm, 120.0 * cv.ym));
  EXPECT_DOUBLE_EQ(cv.p(cv.ym), 120.0 * cv.ym);
  EXPECT_DOUBLE_EQ(cv.p(cv.yu), std::fmin(cv.pu, 120.0 * cv.yu));
  EXPECT_DOUBLE_EQ(cv.p(10.0), cv.pu);
  // the ladder starts from ym / 10
  EXPECT_DOUBLE_EQ(cv.ladder(2), 0.02);
  EXPECT_DOUBLE_EQ(cv.ladder(3), 0.04);
  EXPECT_NEAR(cv.ladder(4), 0.04 + 0.036, 1e-15);
}

TEST(SandNode, NoDepthGivesTheZeroCurve) {
  const SandNode n = sand_node(0.0361, rad(35.0), 60.0, 24.0, 0.0, 0.0, sp(2.83), sp(2.14), 1, kPi);
  EXPECT_TRUE(n.cv.zero);
  EXPECT_EQ(n.cv.Ki, 0.0);
  EXPECT_EQ(n.cv.yk, 48.0);
  for (double y : {0.0, 0.01, 0.4, 2.0}) EXPECT_EQ(n.cv.p(y), 0.0) << y;
  EXPECT_DOUBLE_EQ(n.cv.ladder(3), 0.04);  // base ym / 10
}

TEST(SandNode, LadderBelowYm) {
  const SandCurve cv = static_example().cv;
  const double yk = cv.yk;
  std::vector<double> want = {0.0, yk / 2, yk};
  for (int j = 1; j <= 9; ++j) want.push_back(yk + (0.4 - yk) * j / 10.0);
  want.insert(want.end(), {0.4, (0.9 + 0.8) / 3.0, (1.8 + 0.4) / 3.0, 0.9, 1.2 * 0.9});
  ASSERT_EQ(want.size(), 17u);
  for (int k = 1; k <= 17; ++k) EXPECT_NEAR(cv.ladder(k), want[k - 1], 1e-7 * (1.0 + want[k - 1])) << k;
}

// The k default: the sand fit for the friction angle and unit weight when k is 0.
TEST(SandNode, KDefaultIsTheSandFit) {
  const SandNode n = static_example(0.0);
  const double deg = 35.0;  // gamma' 0.0361 <= 0.045: the W family
  const double kw = ((0.0166 * deg - 1.55262) * deg + 58.42955) * deg - 769.18353;
  EXPECT_NEAR(n.k, kw, 1e-3);
}

// ---------------------------------------------------------------------------------------
// Through the frame.

struct EqCase {
  int code;
  int loadkind;
  double c;
};

class Sand : public PyFixture {
 protected:
  // Two layers of the same soil: the equivalent depth of the lower one's top.
  double check_eqdepth(const EqCase& p);
  void SetUp() override {
    PyFixture::SetUp();
    ctx.run.numconst.pi = kPi;
  }
  void set_phi(int layer, double deg) {
    ctx.tables.soilcurves.SCPHI(2 * layer - 1) = ctx.tables.soilcurves.SCPHI(2 * layer) = rad(deg);
  }
  // One node placed at depth z below the ground line, as the report writers place it.
  void report_node(double z, int code, double gamma, double phi, double k, double width) {
    pile(20, 12.0, width);
    soil({{0.0, 480.0, code, 0.0, gamma, 0.0, 0.0, k}});
    set_phi(1, phi);
    auto& A = ctx.run.arrays;
    A.NODEDEPTH(1, 1) = A.NODEXP(1, 1) = z;
    A.NODEDEPTH(1, 2) = A.NODEXP(1, 2) = z + 12.0;
    A.LAYNODE2(1, 1) = A.LAYNODE1(1, 1) = 1;
    ctx.state.pyreport.curveout = 1;
    ctx.state.pyreport.pyprint = 1;
    ctx.state.pyreport.npts = 0;
  }
};

TEST_F(Sand, FrameNodesMatchTheHandValues) {
  // static: node 6 stands 60 in deep (zeq/b = 2.5: A = 1.23, B = 0.86)
  pile(20, 12.0, 24.0);
  soil({{0.0, 480.0, 4, 0.0, 0.0361, 0.0, 0.0, 60.0}});
  set_phi(1, 35.0);
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.5;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  expect_rel(ESEC[6] * 0.5, static_example().cv.p(0.5), 1e-12, "static p(0.5)");
  EXPECT_EQ(PREAC[6], -ESEC[6] * 0.5);
  // layer sum: pu d at every node, a plain product
  // cyclic: node 4 stands 36 in deep in an 18 in pile (zeq/b = 2: A = 1.03, B = 0.82)
  pile(20, 12.0, 18.0);
  soil({{0.0, 480.0, 4, 0.0, 0.04, 0.0, 0.0, 25.0}});
  set_phi(1, 30.0);
  ctx.run.anlctl.loadkind = 0;
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.5;
  run(status);
  ASSERT_EQ(status, 0);
  expect_rel(ESEC[4] * 0.5, 156.784, 1e-5, "cyclic p(0.5)");
  // a loading kind other than 1 takes the cyclic tables too
  ctx.run.anlctl.loadkind = 7;
  run(status);
  expect_rel(ESEC[4] * 0.5, 156.784, 1e-5, "kind 7");
  // zero deflection: the initial modulus k zeq
  DEFL[4] = 0.0;
  run(status);
  EXPECT_DOUBLE_EQ(ESEC[4], 25.0 * 36.0);
}

TEST_F(Sand, LayerSumIsPuTimesTheSlice) {
  pile(10, 12.0, 24.0);
  soil({{0.0, 120.0, 4, 0.0, 0.0361, 0.0, 0.0, 60.0}});
  set_phi(1, 35.0);
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  double sum = 0.0;
  for (int j = 2; j <= 11; ++j) {
    const double z = 12.0 * (j - 1), zd = z / 24.0;
    // the static A table by hand at z/b = 0.5 .. 5
    const double zs[10] = {0, 0.5, 1, 1.5, 2, 2.5, 3, 4, 5, 6};
    const double as[10] = {2.83, 2.48, 2.11, 1.76, 1.48, 1.23, 1.06, 0.90, 0.88, 0.88};
    const double bs[10] = {2.14, 1.83, 1.54, 1.27, 1.05, 0.86, 0.71, 0.53, 0.50, 0.50};
    int i = 1;
    while (i < 9 && zs[i] <= zd) ++i;
    const double f = (zd - zs[i - 1]) / (zs[i] - zs[i - 1]);
    const double A = sp(as[i - 1]) + f * (sp(as[i]) - sp(as[i - 1]));
    const double B = sp(bs[i - 1]) + f * (sp(bs[i]) - sp(bs[i - 1]));
    sum += 12.0 * sand_node(0.0361, rad(35.0), 60.0, 24.0, z, z, A, B, 1, kPi).cv.pu;
  }
  EXPECT_NEAR(ctx.run.arrays.LAYEQD1(1, 1), sum, 1e-9 * sum);
}

// The friction angle 0 leaves the sand curve undefined: at any node, the first included,
// the run stops with status 30 and the warning block in the runtime and echo files.
TEST_F(Sand, ZeroFrictionAngleStopsWithStatus30) {
  const std::string block =
      "\n"
      "       --------------------WARNING----------------------\n"
      "       THE FRICTION ANGLE IS 0 FOR SAND ACCORING TO THE INPUT\n"
      "       DATA. PLEASE ENTER THE CORRECT VALUE AND RUN IT AGAIN.\n";
  pile(20, 12.0, 24.0, 0.0, 24.0);  // ground line 24 in below the head
  soil({{0.0, 480.0, 4, 0.0, 0.0361, 0.0, 0.0, 60.0}});  // phi 0
  ESEC[1] = 99.0;
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.5;
  int status = 0;
  run(status);
  EXPECT_EQ(status, 30);
  EXPECT_EQ(ESEC[1], 99.0);  // the ground-line pass did not run
  EXPECT_EQ(contents(pytest::kRuntime), block);
  EXPECT_EQ(contents(pytest::kEcho), block);
}

// The first node of a lower layer is checked too (x = 72; the boundary node x = 60 is
// the upper layer's last and takes its angle by the point rule).
TEST_F(Sand, ZeroFrictionAngleAtTheFirstNodeOfALowerLayer) {
  pile(20, 12.0, 24.0);
  soil({{0.0, 60.0, 4, 0.0, 0.0361, 0.0, 0.0, 60.0}, {60.0, 480.0, 4, 0.0, 0.0361, 0.0, 0.0, 60.0}});
  set_phi(1, 35.0);
  ASSERT_EQ(ctx.run.arrays.LAYNODE2(1, 2), 7);
  ctx.run.anlctl.ctl(16) = 1;
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.5;
  for (int j = 7; j <= 21; ++j) ESEC[j] = 99.0;
  int status = 0;
  run(status);
  EXPECT_EQ(status, 30);
  EXPECT_GT(ESEC[6], 0.0);
  EXPECT_EQ(ESEC[7], 99.0);
}

// The zero-friction warnings are written from inside the parallel pile loops, so each
// goes to its channel under the channel's line lock: while another thread holds that lock
// (keeping a group of records together), the builder waits for it.
TEST_F(Sand, ZeroFrictionWarningWaitsForTheLineLock) {
  struct Case {
    int code, status;
    double ground;  // of the pile below its head; above it, node 1 (the layer's first) is in soil
  };
  for (const Case c : {Case{4, 30, 0.0}, Case{8, 30, 0.0}, Case{7, 28, 0.0}, Case{7, 29, -12.0}}) {
    for (const int ch : {pytest::kEcho, pytest::kRuntime}) {
      pile(20, 12.0, 24.0, 0.0, c.ground);
      soil({{0.0, 480.0, c.code, 0.0, 0.0361, 0.0, 0.0, 60.0}});  // phi 0
      for (int j = 1; j <= 21; ++j) DEFL[j] = 0.5;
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
        EXPECT_FALSE(done) << "code " << c.code << ", channel " << ch;
      }
      t.join();
      EXPECT_TRUE(done);
      EXPECT_EQ(status, c.status) << c.code;
    }
  }
}

TEST_F(Sand, ReportHeaderAndHeading) {
  report_node(60.0, 4, 0.0361, 35.0, 60.0, 24.0);
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const std::string echo = contents(pytest::kEcho);
  const std::string head =
      "\n"
      "           DEPTH BELOW GS      DIAM      PHI     GAMMA          A         B               PCT       PCD\n"
      "                 FT             IN             LBS/FT**3\n"
      "                5.00          24.00     35.00  0.62E+02      1.23      0.86            0.56E+03  0.28E+04\n"
      "             EQ. DEPTH =    5.00 FT\n"
      "\n"
      "                                      Y                   P\n"
      "                                      IN               LBS/IN\n";
  ASSERT_GE(echo.size(), head.size());
  EXPECT_EQ(echo.substr(0, head.size()), head);
  // then the 17 ladder rows: 21 blanks, deflection and resistance, width 20 each
  const auto rows = echo.substr(head.size());
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 17);
  const std::string plot = contents(pytest::kPlot);
  EXPECT_EQ(std::count(plot.begin(), plot.end(), '\n'), 18);  // depth record and 17 points
}

// Sand stores in the curve file what it prints: the points carry the group factor.
TEST_F(Sand, CurveFileStoresThePrintedPoints) {
  report_node(60.0, 4, 0.0361, 35.0, 60.0, 24.0);
  ctx.state.curvepoint.flag = 1;
  ctx.run.arrays.PFACTP1(1) = 0.5;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ctx.state.curvepoint.ptkind, 4);
  const SandCurve cv = static_example().cv;
  for (int k = 1; k <= 17; ++k) {
    EXPECT_DOUBLE_EQ(ctx.state.curvepoint.ptdefl(k), cv.ladder(k)) << k;
    EXPECT_NEAR(ctx.state.curvepoint.ptres(k), 0.5 * cv.p(cv.ladder(k)), 1e-9) << k;
  }
  EXPECT_NEAR(ctx.state.curvepoint.ptres(17), 0.5 * 693.45, 0.01);
  EXPECT_TRUE(contents(pytest::kEcho).empty());
}

// ---------------------------------------------------------------------------------------
// Equivalent depth of a lower layer of the same soil, for the three codes of the family.

TEST_F(Sand, EquivalentDepthOfTheSameSoilApproachesTheTrueDepth) {
  for (const EqCase p : {EqCase{4, 1, 0.0}, EqCase{4, 0, 0.0}, EqCase{8, 1, 0.0}, EqCase{8, 0, 0.0}}) {
    SCOPED_TRACE("code " + std::to_string(p.code) + " loading kind " + std::to_string(p.loadkind));
    check_eqdepth(p);
  }
}

// The lower layer's top of two identical layers (true depth 60 in), as the node spacing h
// shrinks. The layer sums run ahead of the integral by half a node spacing of depth at
// most; the march sums each of its 50 steps at the step's end, which places the depth
// above the true one by up to half a march step, zt / 100 (zt = 327.4 in for phi = 30
// degrees and b = 24 in). Returns the depth at the finest spacing.
double Sand::check_eqdepth(const EqCase& p) {
  const double zt = 327.3952888501422;
  double zeq = 0.0;
  for (double h : {12.0, 6.0, 3.0, 1.5, 0.75}) {
    const int n = static_cast<int>(120.0 / h + 0.5);  // at most 160 increments
    pile(n, h, 24.0);
    soil({{0.0, 60.0, p.code, p.c, 0.0361, 0.0, 0.0, 60.0}, {60.0, 480.0, p.code, p.c, 0.0361, 0.0, 0.0, 60.0}});
    set_phi(1, 30.0);
    set_phi(2, 30.0);
    ctx.run.anlctl.ctl(16) = 1;
    ctx.run.anlctl.ctl(17) = 0;
    ctx.run.anlctl.loadkind = p.loadkind;
    for (int j = 1; j <= n + 1; ++j) DEFL[j] = 0.2;
    int status = 0;
    run(status);
    EXPECT_EQ(status, 0);
    zeq = ctx.run.arrays.LAYEQD2(1, 2);
    if (p.code != 7) {
      EXPECT_LT(std::fabs(zeq - 60.0), 0.5 * h + zt / 100.0 + 0.2) << "h = " << h;
    }
  }
  if (p.code != 7) {
    EXPECT_LT(std::fabs(zeq - 60.0), zt / 100.0 + 0.6);
  }
  // with control value 17 = 1 and the same code above: the true depth exactly
  pile(20, 12.0, 24.0);
  soil({{0.0, 60.0, p.code, p.c, 0.0361, 0.0, 0.0, 60.0}, {60.0, 480.0, p.code, p.c, 0.0361, 0.0, 0.0, 60.0}});
  set_phi(1, 30.0);
  set_phi(2, 30.0);
  ctx.run.anlctl.ctl(16) = 1;
  ctx.run.anlctl.ctl(17) = 1;
  ctx.run.anlctl.loadkind = p.loadkind;
  int status = 0;
  run(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ctx.run.arrays.LAYEQD2(1, 2), 60.0);
  return zeq;
}

// Silt: the march adds the cohesive wedge c (3b + 0.5 H) + gamma b H that the layer sums
// leave out, so a silt layer under the same silt lies above its true depth, and higher
// still with cohesion.
TEST_F(Sand, SiltMarchAddsTheCohesiveWedge) {
  for (int loadkind : {1, 0}) {
    const double without = check_eqdepth(EqCase{7, loadkind, 0.0});
    const double with = check_eqdepth(EqCase{7, loadkind, 2.0});
    EXPECT_LT(without, 60.0 - 1.0);
    EXPECT_LT(with, without - 1.0);
    EXPECT_GT(with, 0.0);
  }
}

// A stronger sand above: the lower layer's top is placed deeper than its true depth, and
// the lower layer's nodes are built at zeq = x - top + LAYEQD2.
TEST_F(Sand, StrongerLayerAbovePushesTheEquivalentDepthDown) {
  pile(20, 12.0, 24.0);
  soil({{0.0, 120.0, 4, 0.0, 0.0361, 0.0, 0.0, 60.0}, {120.0, 480.0, 4, 0.0, 0.0361, 0.0, 0.0, 60.0}});
  set_phi(1, 40.0);
  ctx.tables.soilcurves.SCPHI(3) = ctx.tables.soilcurves.SCPHI(4) = rad(30.0);
  ctx.run.anlctl.ctl(16) = 1;
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.2;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const double zeq = ctx.run.arrays.LAYEQD2(1, 2);
  EXPECT_GT(zeq, 120.0);
  // node 13 (x = 144): wedge at zeq + 24, flow at the true depth 144
  const double ze = zeq + 24.0;
  const double zd = ze / 24.0;
  const double zs[10] = {0, 0.5, 1, 1.5, 2, 2.5, 3, 4, 5, 6};
  const double as[10] = {2.83, 2.48, 2.11, 1.76, 1.48, 1.23, 1.06, 0.90, 0.88, 0.88};
  const double bs[10] = {2.14, 1.83, 1.54, 1.27, 1.05, 0.86, 0.71, 0.53, 0.50, 0.50};
  int i = 1;
  while (i < 9 && zs[i] <= zd) ++i;
  const double f = (zd - zs[i - 1]) / (zs[i] - zs[i - 1]);
  const double A = sp(as[i - 1]) + f * (sp(as[i]) - sp(as[i - 1]));
  const double B = sp(bs[i - 1]) + f * (sp(bs[i]) - sp(bs[i - 1]));
  // gamma' is the same above and below; phi at x = 144 is 30 degrees
  const SandNode n = sand_node(0.0361, rad(30.0), 60.0, 24.0, 144.0, ze, A, B, 1, kPi);
  EXPECT_NEAR(ESEC[13] * 0.2, n.cv.p(0.2), 1e-9 * n.cv.p(0.2));
}

// ---------------------------------------------------------------------------------------
// The input check: consistent units have no k default for codes 4, 7 and 8.

class SandInputCheck : public PyFixture {
 protected:
  void layer(int i, int code, double k1, double k2) {
    auto& L = edit_input(ctx).soilinput.layer(i);
    L.code = code;
    L.npts = 2;
    L.nvals = 9;
    L.val(1, 4) = k1;
    L.val(2, 4) = k2;
  }
};

TEST_F(SandInputCheck, NonPositiveKInConsistentUnitsIsRefused) {
  edit_input(ctx).soilinput.nlayers = 3;
  layer(1, 1, 0.0, 0.0);   // soft clay: not checked here
  layer(2, 4, 50.0, 60.0);
  layer(3, 7, 100.0, 0.0);
  ctx.run.anlctl.ctl(1) = 1;   // US customary: the defaults apply
  int status = 0;
  trelk::run::check_soil_models(ctx, status);
  EXPECT_EQ(status, 0);
  ctx.run.anlctl.ctl(1) = 3;
  trelk::run::check_soil_models(ctx, status);
  EXPECT_EQ(status, trelk::kStatusInputError);
  const std::string rt = contents(pytest::kRuntime);
  EXPECT_NE(rt.find("**** INPUT ERROR ****"), std::string::npos);
  EXPECT_NE(rt.find("LAYER 3 (SOIL MODEL 7) HAS K = 0.0000E+00 AT POINT 2"), std::string::npos) << rt;
}

TEST_F(SandInputCheck, EveryCodeOfTheFamilyAndNegativeK) {
  for (int code : {4, 7, 8}) {
    edit_input(ctx).soilinput.nlayers = 1;
    layer(1, code, -5.0, 10.0);
    ctx.run.anlctl.ctl(1) = 3;
    int status = 0;
    trelk::run::check_soil_models(ctx, status);
    EXPECT_EQ(status, trelk::kStatusInputError) << code;
    layer(1, code, 5.0, 10.0);
    status = 0;
    trelk::run::check_soil_models(ctx, status);
    EXPECT_EQ(status, 0) << code;
  }
  const std::string rt = contents(pytest::kRuntime);
  EXPECT_NE(rt.find("LAYER 1 (SOIL MODEL 8) HAS K = -5.0000E+00 AT POINT 1"), std::string::npos) << rt;
}

}  // namespace
