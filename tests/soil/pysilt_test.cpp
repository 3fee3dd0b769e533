// Silt p-y curves (code 7): the node values and the three shapes against the method
// worked by hand, the cases n = 1 and m = 0, the ladders, the statuses 28 and 29 with
// their warnings, the report header, the curve file and the trapezoid layer sum.
#include "soil/pysilt.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "io/single_precision.hpp"
#include "py_fixture.hpp"
#include "run/inputedit.hpp"

namespace {

using pytest::PyFixture;
using pytest::SoilLayer;
using namespace trelk::soil;
using trelk::sp;

using pytest::expect_rel;
using pytest::kPi;
using pytest::rad;

// The worked example: 30 degrees, gamma 0.04, c 2, b 24, z 48 (zeq/b = 2: A = 1.48, B = 1.05).
SiltCurve example(double k) { return silt_curve(0.04, 2.0, rad(30.0), k, 24.0, 48.0, 48.0, sp(1.48), sp(1.05), kPi); }

TEST(SiltCurve, StaticExampleByHand) {
  const SiltCurve cv = example(100.0);
  expect_rel(cv.pst, 299.063, 1e-5, "pst");
  EXPECT_EQ(cv.pphi, cv.pst);
  expect_rel(cv.psd, 1324.58, 1e-5, "psd");
  expect_rel(cv.Np, 4.96, 1e-7, "Np");
  expect_rel(cv.pc, 238.08, 1e-7, "pc");
  expect_rel(cv.pu, 442.613, 1e-5, "pu");
  expect_rel(cv.pm, 686.674, 1e-5, "pm");
  expect_rel(cv.m, -488.122, 1e-5, "m");
  EXPECT_EQ(cv.shape, 1);
  expect_rel(cv.yk, 0.0950801, 1e-5, "yk");
  expect_rel(cv.p(0.2), 563.840, 1e-5, "p(0.2)");
  expect_rel(cv.p(0.6), 589.050, 1e-5, "p(0.6)");
  EXPECT_DOUBLE_EQ(cv.p(1.5), cv.pu);
  // initial line up to yk; the parabola meets it there and reaches pm at ym
  EXPECT_DOUBLE_EQ(cv.p(0.05), 4800.0 * 0.05);
  EXPECT_NEAR(cv.C * std::pow(cv.yk, cv.e), 4800.0 * cv.yk, 1e-9);
  EXPECT_NEAR(cv.p(cv.ym), cv.pm, 1e-9);
  EXPECT_NEAR(cv.p(cv.yu), cv.pu, 1e-9);  // the straight segment falls from pm to pu
}

TEST(SiltCurve, SoftModulusIsShapeThree) {
  const SiltCurve cv = example(5.0);  // Ki = 240
  EXPECT_EQ(cv.shape, 3);
  expect_rel(cv.y3, 1.84422, 1e-5, "y3");
  EXPECT_DOUBLE_EQ(cv.p(1.0), 240.0);
  EXPECT_DOUBLE_EQ(cv.p(cv.y3), 240.0 * cv.y3);
  EXPECT_DOUBLE_EQ(cv.p(3.0), cv.pu);
}

// Shape 2: the initial line meets the straight segment between ym and yu.
TEST(SiltCurve, ShapeTwo) {
  const SiltCurve cv = example(30.0);  // Ki = 1440
  ASSERT_EQ(cv.shape, 2);
  const double y2 = (cv.pm - cv.ym * cv.m) / (1440.0 - cv.m);
  EXPECT_DOUBLE_EQ(cv.y2, y2);
  EXPECT_GE(y2, cv.ym);
  EXPECT_LT(y2, cv.yu);
  EXPECT_DOUBLE_EQ(cv.p(0.3), 1440.0 * 0.3);
  EXPECT_NEAR(cv.p(0.8), 1440.0 * y2 + cv.m * (0.8 - y2), 1e-9);
  EXPECT_DOUBLE_EQ(cv.p(2.0), cv.pu);
  // the ladder of shape 2
  std::vector<double> want = {0.0};
  for (int j = 1; j <= 8; ++j) want.push_back(j * y2 / 8.0);
  for (int j = 1; j <= 5; ++j) want.push_back(y2 + j * (0.9 - y2) / 6.0);
  want.insert(want.end(), {0.9, 1.1 * 0.9, 1.2 * 0.9});
  for (int k = 1; k <= 17; ++k) EXPECT_NEAR(cv.ladder(k), want[k - 1], 1e-7 * (1 + want[k - 1])) << k;
}

TEST(SiltCurve, LaddersOfShapesOneAndThree) {
  // shape 1, yk <= 0.75 ym
  const SiltCurve a = example(100.0);
  std::vector<double> w1 = {0.0, a.yk / 2, a.yk};
  for (int j = 1; j <= 9; ++j) w1.push_back(a.yk + j * (0.4 - a.yk) / 10.0);
  w1.insert(w1.end(), {0.4, (0.8 + 0.9) / 3, (0.4 + 1.8) / 3, 0.9, 1.2 * 0.9});
  for (int k = 1; k <= 17; ++k) EXPECT_NEAR(a.ladder(k), w1[k - 1], 1e-7 * (1 + w1[k - 1])) << k;
  // shape 1, yk > 0.75 ym
  const SiltCurve b = example(40.0);
  ASSERT_EQ(b.shape, 1);
  ASSERT_GT(b.yk, 0.3);
  std::vector<double> w2 = {0.0};
  for (int j = 1; j <= 6; ++j) w2.push_back(j * b.yk / 6.0);
  for (int j = 1; j <= 5; ++j) w2.push_back(b.yk + j * (0.4 - b.yk) / 6.0);
  w2.insert(w2.end(), {0.4, (0.8 + 0.9) / 3, (0.4 + 1.8) / 3, 0.9, 1.2 * 0.9});
  for (int k = 1; k <= 17; ++k) EXPECT_NEAR(b.ladder(k), w2[k - 1], 1e-7 * (1 + w2[k - 1])) << k;
  // shape 3
  const SiltCurve c = example(5.0);
  std::vector<double> w3 = {0.0};
  for (int j = 1; j <= 11; ++j) w3.push_back(j * c.y3 / 12.0);
  for (double f : {1.0, 1.05, 1.1, 1.15, 1.2}) w3.push_back(f * c.y3);
  for (int k = 1; k <= 17; ++k) EXPECT_NEAR(c.ladder(k), w3[k - 1], 1e-7 * (1 + w3[k - 1])) << k;
}

// A node of a lower layer (z = 96, zeq = 48): the frictional part takes its leading factor
// gamma z at the true depth and its bracket at zeq; Np, pc and Ki take zeq.
TEST(SiltCurve, LowerLayerLeadingFactorAtZBracketAtZeq) {
  const SiltCurve cv = silt_curve(0.04, 2.0, rad(30.0), 100.0, 24.0, 96.0, 48.0, sp(1.48), sp(1.05), kPi);
  expect_rel(cv.pst, 598.125, 1e-5, "pst");
  expect_rel(cv.psd, 2649.15, 1e-5, "psd");
  expect_rel(cv.Np, 4.96, 1e-7, "Np");
  expect_rel(cv.pc, 238.08, 1e-7, "pc");
  expect_rel(cv.pu, 885.226, 1e-5, "pu");
  expect_rel(cv.pm, 1135.27, 1e-5, "pm");
  EXPECT_EQ(cv.Ki, 4800.0);
}

TEST(SiltCurve, NoCohesionNoModulusNoWidth) {
  // c = 0: Np takes the cap and pc = 0
  const SiltCurve a = silt_curve(0.04, 0.0, rad(30.0), 100.0, 24.0, 48.0, 48.0, sp(1.48), sp(1.05), kPi);
  EXPECT_EQ(a.pc, 0.0);
  expect_rel(a.pm, 1.5 * 299.063, 1e-5, "pm");
  // Ki = 0: the zero curve, the shape-1 ladder with yk = 2b
  const SiltCurve b = silt_curve(0.04, 2.0, rad(30.0), 100.0, 24.0, 0.0, 0.0, sp(2.83), sp(2.14), kPi);
  EXPECT_TRUE(b.zero);
  EXPECT_EQ(b.yk, 48.0);
  for (double y : {0.0, 0.3, 3.0}) EXPECT_EQ(b.p(y), 0.0);
  EXPECT_DOUBLE_EQ(b.ladder(2), 8.0);  // yk > 0.75 ym: yk / 6
}

// The cases the method leaves open stay finite and continuous.
TEST(SiltCurve, ExponentOneAndFlatStraightSegment) {
  auto check_curve = [&](const SiltCurve& cv, const char* what) {
    double prev = 0.0;
    for (int i = 1; i <= 4000; ++i) {
      const double y = i * 0.0005;
      const double p = cv.p(y);
      ASSERT_TRUE(std::isfinite(p)) << what << " y = " << y;
      EXPECT_NEAR(p, prev, 0.0005 * std::max(cv.Ki, 2000.0) + 1e-9) << what << " y = " << y;
      prev = p;
    }
    for (int k = 1; k <= 17; ++k) EXPECT_TRUE(std::isfinite(cv.ladder(k))) << what << k;
  };
  // m = 0 exactly: no cohesion and A = 1.5 make pu = pm; the parabola is the line pm,
  // met by the initial line at pm / Ki (shape 1), or the initial line runs on to pu.
  for (double k : {100.0, 20.0, 2.0}) {
    const SiltCurve cv = silt_curve(0.04, 0.0, rad(30.0), k, 24.0, 48.0, 48.0, sp(1.5), sp(1.05), kPi);
    ASSERT_EQ(cv.m, 0.0);
    check_curve(cv, "m = 0");
    if (cv.shape == 1) {
      EXPECT_DOUBLE_EQ(cv.yk, cv.pm / cv.Ki);
      EXPECT_DOUBLE_EQ(cv.p(0.5 * (cv.yk + cv.ym)), cv.pm);
    }
  }
  const SiltCurve base = example(100.0);
  // n = 1: pm = |m| ym, i.e. pu - pm = -pm (yu - ym) / ym: pu = pm (1 - 1.25) < 0 is not
  // reachable with A > 0; with pu above pm: pu = pm (1 + 1.25) = 2.25 pm.
  const double An1 = 2.25 * (1.5 * base.pphi + base.pc) / base.pphi;
  for (double k : {100.0, 30.0, 5.0}) {
    const SiltCurve cv = silt_curve(0.04, 2.0, rad(30.0), k, 24.0, 48.0, 48.0, An1, sp(1.05), kPi);
    ASSERT_NEAR(cv.n, 1.0, 1e-12);
    check_curve(cv, "n = 1");
  }
}

// ---------------------------------------------------------------------------------------

class SiltFrame : public PyFixture {
 protected:
  void SetUp() override {
    PyFixture::SetUp();
    ctx.run.numconst.pi = kPi;
  }
  void set_phi(int layer, double deg) {
    ctx.tables.soilcurves.SCPHI(2 * layer - 1) = ctx.tables.soilcurves.SCPHI(2 * layer) = rad(deg);
  }
  void report_node(double z, double k) {
    pile(20, 12.0, 24.0);
    soil({{0.0, 480.0, 7, 2.0, 0.04, 0.0, 0.0, k}});
    set_phi(1, 30.0);
    auto& A = ctx.run.arrays;
    A.NODEDEPTH(1, 1) = A.NODEXP(1, 1) = z;
    A.NODEDEPTH(1, 2) = A.NODEXP(1, 2) = z + 12.0;
    A.LAYNODE2(1, 1) = A.LAYNODE1(1, 1) = 1;
    ctx.state.pyreport.curveout = 1;
    ctx.state.pyreport.pyprint = 1;
    ctx.state.pyreport.npts = 0;
  }
};

const std::string kZeroBlock =
    "\n"
    "       --------------------WARNING----------------------\n"
    "       THE FRICTION ANGLE IS 0 FOR SILT ACCORING TO THE INPUT\n"
    "       DATA. PLEASE ENTER THE CORRECT VALUE AND RUN IT AGAIN.\n";
const std::string kSlopeBlock =
    "\n"
    "\n"
    "       WARNING-------The Angle of the slope can not\n"
    "                     be greater than the internal  \n"
    "                     friction angle of the silt.   \n"
    "\n";

TEST_F(SiltFrame, NodeOutputsMatchTheHandValues) {
  pile(20, 12.0, 24.0);
  soil({{0.0, 480.0, 7, 2.0, 0.04, 0.0, 0.0, 100.0}});
  set_phi(1, 30.0);
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.2;
  DEFL[6] = 0.6;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  // node 5 stands 48 in deep
  expect_rel(ESEC[5] * 0.2, 563.840, 1e-5, "p(0.2)");
  // k = 0: the clay k plus the friction addition (c 2 psi static: 250; 30 degrees,
  // gamma 0.04 <= 0.045: 20)
  soil({{0.0, 480.0, 7, 2.0, 0.04, 0.0, 0.0, 0.0}});
  set_phi(1, 30.0);
  DEFL[5] = 0.0;
  run(status);
  EXPECT_DOUBLE_EQ(ESEC[5], 270.0 * 48.0);
}

// The layer sum is the trapezoid of A pphi over the node slices.
TEST_F(SiltFrame, LayerSumIsTheTrapezoidOfTheFrictionalPart) {
  pile(4, 12.0, 24.0);
  soil({{0.0, 48.0, 7, 2.0, 0.04, 0.0, 0.0, 100.0}});
  set_phi(1, 30.0);
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  // static A at z/b = 0.5, 1, 1.5, 2
  const double As[4] = {sp(2.48), sp(2.11), sp(1.76), sp(1.48)};
  const double Bs[4] = {sp(1.83), sp(1.54), sp(1.27), sp(1.05)};
  double sum = 0.0, prev = 0.0;
  for (int i = 0; i < 4; ++i) {
    const double z = 12.0 * (i + 1);
    const SiltCurve cv = silt_curve(0.04, 2.0, rad(30.0), 100.0, 24.0, z, z, As[i], Bs[i], kPi);
    const double t = cv.A * cv.pphi;
    sum += 0.5 * (prev + t) * 12.0;
    prev = t;
  }
  EXPECT_NEAR(ctx.run.arrays.LAYEQD1(1, 1), sum, 1e-9 * sum);
}

TEST_F(SiltFrame, ZeroFrictionBelowTheFirstNodeGivesTwentyEight) {
  pile(20, 12.0, 24.0, 0.0, 24.0);
  soil({{0.0, 480.0, 7, 2.0, 0.04, 0.0, 0.0, 100.0}});  // phi 0
  ctx.run.arrays.LAYNODE2(1, 1) = 3;  // node 3 stands on the ground line: the first node in soil is node 4
  ESEC[1] = 99.0;
  int status = 0;
  run(status);
  EXPECT_EQ(status, 28);
  EXPECT_EQ(ESEC[1], 99.0);  // no ground-line pass
  EXPECT_EQ(contents(pytest::kEcho), kZeroBlock);
  EXPECT_EQ(contents(pytest::kRuntime), kZeroBlock);
}

TEST_F(SiltFrame, StatusesTwentyEightAndTwentyNine) {
  // the first node of the layer in soil: 29 with the slope warning
  pile(20, 12.0, 24.0);
  soil({{0.0, 12.0, 1}, {12.0, 480.0, 7, 2.0, 0.04, 0.0, 0.0, 100.0}});
  ASSERT_EQ(ctx.run.arrays.LAYNODE2(1, 2), 3);
  ctx.tables.soilcurves.SCPHI(3) = ctx.tables.soilcurves.SCPHI(4) = 0.0;
  int status = 0;
  run(status);
  EXPECT_EQ(status, 29);
  EXPECT_EQ(contents(pytest::kRuntime), kSlopeBlock);
  EXPECT_EQ(contents(pytest::kEcho), kSlopeBlock);
}

TEST_F(SiltFrame, AnglePositiveAtTheTopZeroBelowGivesTwentyEight) {
  pile(20, 12.0, 24.0);
  soil({{0.0, 240.0, 7, 2.0, 0.04, 0.0, 0.0, 100.0}});
  ctx.tables.soilcurves.SCPHI(1) = rad(30.0);  // falls to 0 at the pile tip, positive above it
  ctx.tables.soilcurves.SCPHI(2) = 0.0;
  int status = 0;
  run(status);
  EXPECT_EQ(status, 28);  // at node 21 (x = 240), below the first node
  // a layer of one node never gives 28
  pile(20, 12.0, 24.0);
  soil({{0.0, 228.0, 1}, {228.0, 240.0, 7, 2.0, 0.04, 0.0, 0.0, 100.0}});
  ASSERT_EQ(ctx.run.arrays.LAYNODE2(1, 2), 21);
  ASSERT_EQ(ctx.run.arrays.LAYNODE1(1, 2), 21);
  ctx.tables.soilcurves.SCPHI(3) = ctx.tables.soilcurves.SCPHI(4) = 0.0;
  status = 0;
  run(status);
  EXPECT_EQ(status, 29);
}

TEST_F(SiltFrame, ReportHeaderAndHeading) {
  report_node(48.0, 100.0);
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const std::string echo = contents(pytest::kEcho);
  const std::string head =
      "\n"
      "\n"
      "     DEPTH      DIAM      PHI  GAMMA AVG        A         B     Puc       Puf\n"
      "       FT        IN            LBS/FT**3                      LBS/IN    LBS/IN\n"
      "      4.00     24.00      30.0 0.691E+02      1.48      1.05 0.238E+03 0.299E+03\n"
      "             EQ. DEPTH =    4.00 FT\n"
      "\n"
      "                                     Y                   P\n"
      "                                     IN                LBS/IN\n";
  ASSERT_GE(echo.size(), head.size());
  EXPECT_EQ(echo.substr(0, head.size()), head);
  const std::string rows = echo.substr(head.size());
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 17);
  // plot points as 1P,2(2X,G15.8)
  const std::string plot = contents(pytest::kPlot);
  EXPECT_EQ(std::count(plot.begin(), plot.end(), '\n'), 18);
}

TEST_F(SiltFrame, CurveFileWithoutMultipliersReportWithThem) {
  report_node(48.0, 100.0);
  ctx.run.arrays.PFACTP1(1) = 0.5;
  ctx.state.curvepoint.flag = 1;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ctx.state.curvepoint.ptkind, 7);
  EXPECT_EQ(ctx.state.curvepoint.ptinsoil, 1);
  EXPECT_EQ(ctx.state.curvepoint.ptdepth, 48.0);
  const SiltCurve cv = example(100.0);
  for (int k = 1; k <= 17; ++k) {
    EXPECT_DOUBLE_EQ(ctx.state.curvepoint.ptdefl(k), cv.ladder(k)) << k;
    EXPECT_DOUBLE_EQ(ctx.state.curvepoint.ptres(k), cv.p(cv.ladder(k))) << k;
  }
  // report mode: a requested 0.2 in prints 0.5 p(0.2)
  ctx.state.curvepoint.flag = 0;
  ctx.state.pyreport.npts = 1;
  edit_input(ctx).pyrequests.nreq = 1;
  ctx.state.pyreport.current = 1;
  edit_input(ctx).pyrequests.req(1).npts = 1;
  edit_input(ctx).pyrequests.req(1).defl(1) = 0.2;
  run(status);
  const std::string plot = contents(pytest::kPlot);
  EXPECT_NE(plot.find("   0.20000000        281.91989    "), std::string::npos) << plot;
}

}  // namespace
