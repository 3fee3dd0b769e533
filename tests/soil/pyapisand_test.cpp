// API sand p-y curves (code 8): the coefficients and the curve against the method worked
// by hand, the two forms of pu, the ladder, the zero-friction stop, the report header and
// plot points, the curve file without multipliers, and the PI word.
#include "soil/pyapisand.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "io/single_precision.hpp"
#include "py_fixture.hpp"
#include "report/common/labels.hpp"
#include "run/inputedit.hpp"

namespace {

using pytest::PyFixture;
using pytest::SoilLayer;
using namespace trelk::soil;
using trelk::sp;

using pytest::expect_rel;
using pytest::kPi;
using pytest::rad;

// Each coefficient is checked at 30 and 25 degrees against a value worked by hand, to 1e-5
// relative; the angle goes in as radians through rad.
TEST(ApiSand, CoefficientsByHand) {
  const ApiCoefs a = api_coefs(rad(30.0));
  expect_rel(a.C1, 1.91170, 1e-5, "C1 30");
  expect_rel(a.C2, 2.66667, 1e-5, "C2 30");
  expect_rel(a.C3, 28.7451, 1e-5, "C3 30");
  const ApiCoefs b = api_coefs(rad(25.0));
  expect_rel(b.C1, 1.21808, 1e-5, "C1 25");
  expect_rel(b.C2, 2.05805, 1e-5, "C2 25");
  expect_rel(b.C3, 15.6846, 1e-5, "C3 25");
}

// The arguments read, in order: gamma', phi, k, b, z (the true depth), zeq, then the loading (1
// static; 0 and 3 below give the cyclic 0.9).
TEST(ApiSand, ShallowExampleByHand) {
  // 30 degrees, gamma' 0.0361, b 24, z 120, k 50, static: zeq/b = 5, so A = 0.9
  const ApiSandCurve cv = apisand_curve(0.0361, rad(30.0), 50.0, 24.0, 120.0, 120.0, 1, 1);
  // pshallow (1271.03) is below pdeep (2988.57), so pu takes the shallow form.
  expect_rel(cv.pshallow, 1271.03, 1e-5, "shallow");
  expect_rel(cv.pdeep, 2988.57, 1e-5, "deep");
  EXPECT_EQ(cv.pu, cv.pshallow);
  EXPECT_EQ(cv.A, sp(0.9));
  // puA = A pu = 0.9 x 1271.03 = 1143.93, and yr = puA / (k z) = 1143.93 / 6000, about 0.19065,
  // the deflection seen again in the plot rows below.
  expect_rel(cv.puA, 1143.93, 1e-5, "puA");
  EXPECT_EQ(cv.Ki, 50.0 * 120.0);
  expect_rel(cv.yr, 1143.9256 / 50.0 / 120.0, 1e-6, "yr");
}

TEST(ApiSand, LoadingFactorAndTanhCurveByHand) {
  // 35 degrees, gamma' 0.036, b 36, z 36, k 90, static: A = 3 - 0.8 = 2.2
  const ApiSandCurve cv = apisand_curve(0.036, rad(35.0), 90.0, 36.0, 36.0, 36.0, 1, 1);
  // A = 3 - 0.8 zeq/b = 3 - 0.8 x 36/36 = 2.2; puA = 2.2 x 298.115 = 655.852, yr = 655.852 / (90 x
  // 36) = 0.202423.
  expect_rel(cv.A, 2.2, 1e-7, "A");
  expect_rel(cv.pu, 298.115, 1e-5, "pu");
  expect_rel(cv.puA, 655.852, 1e-5, "puA");
  expect_rel(cv.yr, 0.202423, 1e-5, "yr");
  // At y = yr the curve gives puA tanh(1) = 655.852 x 0.7616 = 499.493.
  expect_rel(cv.p(cv.yr), 499.493, 1e-5, "p(yr)");
  expect_rel(cv.p(cv.yr) / cv.puA, 0.7616, 1e-4, "tanh 1");
  // initial slope k zeq, no initial cut
  expect_rel(cv.p(1e-9) / 1e-9, 90.0 * 36.0, 1e-6, "slope");
  EXPECT_EQ(cv.p(0.0), 0.0);
  // cyclic loading: A = 0.9; static deep (zeq/b >= 2.625): 0.9
  EXPECT_EQ(apisand_curve(0.036, rad(35.0), 90.0, 36.0, 36.0, 36.0, 0, 1).A, sp(0.9));
  EXPECT_EQ(apisand_curve(0.036, rad(35.0), 90.0, 36.0, 36.0, 36.0, 3, 1).A, sp(0.9));
  // The static A reaches 0.9 at zeq/b = 2.625: zeq 95 gives 3 - 0.8 x 95/36 = 0.889, held at 0.9;
  // zeq 94 gives 0.911, which stays above it.
  EXPECT_EQ(apisand_curve(0.036, rad(35.0), 90.0, 36.0, 95.0, 95.0, 1, 1).A, sp(0.9));
  EXPECT_GT(apisand_curve(0.036, rad(35.0), 90.0, 36.0, 94.0, 94.0, 1, 1).A, sp(0.9));
}

TEST(ApiSand, TheTwoFormsMeetAtTheTransitionDepth) {
  // zt is read from one curve and used as the depth just above and just below it, 1e-9 relative
  // apart, so both sides of the switch from pshallow to pdeep are hit.
  const ApiSandCurve at = apisand_curve(0.0361, rad(30.0), 50.0, 24.0, 120.0, 120.0, 1, 1);
  const double zt = at.zt;
  const ApiSandCurve below = apisand_curve(0.0361, rad(30.0), 50.0, 24.0, zt * (1 - 1e-9), zt * (1 - 1e-9), 1, 1);
  const ApiSandCurve above = apisand_curve(0.0361, rad(30.0), 50.0, 24.0, zt * (1 + 1e-9), zt * (1 + 1e-9), 1, 1);
  EXPECT_EQ(below.pu, below.pshallow);
  EXPECT_EQ(above.pu, above.pdeep);
  expect_rel(below.pu, above.pu, 1e-8, "continuous at zt");
  // in a lower layer the bracket uses zeq, the overburden gamma' z the true depth
  const ApiSandCurve lower = apisand_curve(0.0361, rad(30.0), 50.0, 24.0, 150.0, 120.0, 1, 1);
  expect_rel(lower.pshallow, 1271.03 * 150.0 / 120.0, 1e-5, "true-depth overburden");
  expect_rel(lower.pdeep, 2988.57 * 150.0 / 120.0, 1e-5, "deep");
}

TEST(ApiSand, LadderWithTheSinglePrecisionFactors) {
  const ApiSandCurve cv = apisand_curve(0.0361, rad(30.0), 50.0, 24.0, 120.0, 120.0, 1, 1);
  // The three factors take y to the deflections where p/puA reaches 0.95, 0.99 and 0.9999.
  const double y95 = 1.8317807 * cv.yr, y99 = 2.646653 * cv.yr, y9999 = 4.951636 * cv.yr;
  // 17 points: zero, ten equal steps up to y95, the midpoint to y99, y99, two thirds of the way to
  // y9999, y9999, and 1.2 y9999.
  std::vector<double> want = {0.0};
  for (int j = 1; j <= 10; ++j) want.push_back(j * y95 / 10.0);
  want.insert(want.end(), {(y95 + y99) / 2, y99, (y9999 + 2 * y99) / 3, (2 * y9999 + y99) / 3, y9999,
                           1.2 * y9999});
  ASSERT_EQ(want.size(), 17u);
  for (int k = 1; k <= 17; ++k) EXPECT_NEAR(cv.ladder(k), want[k - 1], 1e-7 * want[k - 1] + 1e-15) << k;
  // the factors as single-precision values, not the exact inverse hyperbolic tangents
  EXPECT_EQ(cv.ladder(11), sp(1.8317807) * cv.yr);
  EXPECT_NE(cv.ladder(11), std::atanh(0.95) * cv.yr);
  // Point 13 is y99, so p/puA is 0.99 only to 1e-5, because the factor is rounded to single
  // precision.
  EXPECT_NEAR(cv.p(cv.ladder(13)) / cv.puA, 0.99, 1e-5);
}

TEST(ApiSand, NoFrictionGivesTheZeroCurve) {
  // With phi and k both zero, yr and Ki are zero, and every curve value and ladder point is zero.
  const ApiSandCurve cv = apisand_curve(0.0361, 0.0, 0.0, 24.0, 60.0, 60.0, 1, 1);
  EXPECT_EQ(cv.yr, 0.0);
  EXPECT_EQ(cv.Ki, 0.0);
  for (double y : {0.0, 0.1, 5.0}) EXPECT_EQ(cv.p(y), 0.0);
  for (int k = 1; k <= 17; ++k) EXPECT_EQ(cv.ladder(k), 0.0);
}

// ---------------------------------------------------------------------------------------

class ApiFrame : public PyFixture {
 protected:
  void SetUp() override {
    PyFixture::SetUp();
    ctx.run.numconst.pi = kPi;
  }
  void set_phi(int layer, double deg) {
    // Each layer has two soil points, its top (2L-1) and its bottom (2L), and both get the angle
    // in radians.
    ctx.tables.soilcurves.SCPHI(2 * layer - 1) = ctx.tables.soilcurves.SCPHI(2 * layer) = rad(deg);
  }
  // One sand layer (code 8, c 0, gamma' 0.0361, k 50) whose node range is node 1 alone, moved to
  // depth z, with node 2 12 in below it; curveout and pyprint turn on the report output.
  void report_node(double z) {
    pile(20, 12.0, 24.0);
    soil({{0.0, 480.0, 8, 0.0, 0.0361, 0.0, 0.0, 50.0}});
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

TEST_F(ApiFrame, NodeOutputsMatchTheCurve) {
  pile(20, 12.0, 24.0);
  soil({{0.0, 480.0, 8, 0.0, 0.0361, 0.0, 0.0, 50.0}});
  set_phi(1, 30.0);
  // Node 11 lies at 12 x 10 = 120 in, the depth of cv; node 3 (24 in) is held at zero deflection
  // to test the initial slope.
  for (int j = 1; j <= 21; ++j) DEFL[j] = -0.3;
  DEFL[3] = 0.0;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const ApiSandCurve cv = apisand_curve(0.0361, rad(30.0), 50.0, 24.0, 120.0, 120.0, 1, 1);
  // ESEC is a secant, p/y, so ESEC x 0.3 gives back p(0.3).
  EXPECT_NEAR(ESEC[11] * 0.3, cv.p(0.3), 1e-9);
  EXPECT_NEAR(PREAC[11], cv.p(0.3), 1e-9);  // DEFL below 0: the reaction is +P
  EXPECT_DOUBLE_EQ(ESEC[3], 50.0 * 24.0);   // y = 0: k zeq
  // layer sum: puA d
  double sum = 0.0;
  // The layer's equivalent sum adds puA times the 12-in slice for nodes 2 to 21, at depths 12 to
  // 240 in.
  for (int j = 2; j <= 21; ++j) {
    const double z = 12.0 * (j - 1);
    sum += 12.0 * apisand_curve(0.0361, rad(30.0), 50.0, 24.0, z, z, 1, 1).puA;
  }
  EXPECT_NEAR(ctx.run.arrays.LAYEQD1(1, 1), sum, 1e-9 * sum);
}

TEST_F(ApiFrame, ZeroFrictionStopsBelowTheFirstNodeOnly) {
  const std::string block =
      "\n"
      "       --------------------WARNING----------------------\n"
      "       THE FRICTION ANGLE IS 0 FOR SAND ACCORING TO THE INPUT\n"
      "       DATA. PLEASE ENTER THE CORRECT VALUE AND RUN IT AGAIN.\n";
  // phi is left at zero over the whole layer, so a node below the first raises status 30 and
  // writes the warning to both the runtime and the echo file.
  pile(20, 12.0, 24.0);
  soil({{0.0, 480.0, 8, 0.0, 0.0361, 0.0, 0.0, 50.0}});  // phi 0
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.3;
  ESEC[1] = 99.0;
  int status = 0;
  run(status);
  EXPECT_EQ(status, 30);
  EXPECT_EQ(contents(pytest::kRuntime), block);
  EXPECT_EQ(contents(pytest::kEcho), block);

  // a layer of one node in soil: its first node gives the zero curve and no stop
  pile(20, 12.0, 24.0);
  // Only node 2 (12 in deep) falls in the sand layer, so the layer's first node alone meets phi 0:
  // it gets the zero curve and no status, at nonzero and at zero deflection alike.
  soil({{0.0, 12.0, 8, 0.0, 0.0361, 0.0, 0.0, 50.0}, {12.0, 480.0, 1}});
  ctx.run.arrays.LAYNODE2(1, 1) = ctx.run.arrays.LAYNODE1(1, 1) = 2;  // node 2, 12 in deep
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.3;
  DEFL[2] = 0.3;
  status = 0;
  run(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ESEC[2], 0.0);
  EXPECT_EQ(PREAC[2], 0.0);
  DEFL[2] = 0.0;
  run(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ESEC[2], 0.0);
  EXPECT_EQ(PREAC[2], 0.0);
}

TEST_F(ApiFrame, ReportHeaderHeadingAndPlotPoint) {
  report_node(120.0);
  const ApiSandCurve cv = apisand_curve(0.0361, rad(30.0), 50.0, 24.0, 120.0, 120.0, 1, 1);
  ctx.state.pyreport.npts = 1;
  edit_input(ctx).pyrequests.nreq = 1;
  ctx.state.pyreport.current = 1;
  edit_input(ctx).pyrequests.req(1).npts = 1;
  edit_input(ctx).pyrequests.req(1).defl(1) = cv.yr;
  // The word is given a single-precision pi; in report mode the run sets it back to the exact kPi.
  ctx.run.numconst.pi = 3.1415927410125732;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ctx.run.numconst.pi, kPi);  // report mode: the word is left exact
  const std::string echo = contents(pytest::kEcho);
  // Depth 120 in prints as 10.00 ft and gamma' 0.0361 lb/in^3 as 62.4 lb/ft^3; PCT and PCD are
  // pshallow and pdeep.
  const std::string head =
      "\n"
      "\n"
      "     DEPTH      DIAM      PHI  GAMMA AVG        A         B     PCT       PCD\n"
      "       FT        IN            LBS/FT**3\n"
      "     10.00     24.00      30.0 0.624E+02      0.90      0.00 0.127E+04 0.299E+04\n"
      "             EQ. DEPTH =   10.00 FT\n"
      "\n"
      "                                     Y                   P\n"
      "                                     IN                LBS/IN\n";
  ASSERT_GE(echo.size(), head.size());
  EXPECT_EQ(echo.substr(0, head.size()), head);
  const std::string plot = contents(pytest::kPlot);
  // Splits the plot text into lines at each newline; any text after the last newline is dropped.
  const auto lines = [&] {
    std::vector<std::string> v;
    std::string cur;
    for (char ch : plot) {
      if (ch == '\n') {
        v.push_back(cur);
        cur.clear();
      } else {
        cur += ch;
      }
    }
    return v;
  }();
  ASSERT_EQ(lines.size(), 2u);
  // The one requested point, y = yr, with p(yr) = puA tanh(1) = 871.207.
  EXPECT_EQ(lines[1], "   0.19065427        871.20706    ");
}

// The curve file takes the unmultiplied curve; the printed rows carry the group factor.
TEST_F(ApiFrame, CurveFileWithoutMultipliersReportWithThem) {
  report_node(120.0);
  ctx.run.arrays.PFACTP1(1) = 0.5;
  // With the curve-point flag set, the 17 ladder points and their unmultiplied resistances are
  // stored with the curve code 8 as the kind.
  ctx.state.curvepoint.flag = 1;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ctx.state.curvepoint.ptkind, 8);
  const ApiSandCurve cv = apisand_curve(0.0361, rad(30.0), 50.0, 24.0, 120.0, 120.0, 1, 1);
  for (int k = 1; k <= 17; ++k) {
    EXPECT_DOUBLE_EQ(ctx.state.curvepoint.ptdefl(k), cv.ladder(k)) << k;
    EXPECT_DOUBLE_EQ(ctx.state.curvepoint.ptres(k), cv.p(cv.ladder(k))) << k;
  }
  // report mode: the plot points carry the factor
  ctx.state.curvepoint.flag = 0;
  ctx.state.pyreport.npts = 1;
  edit_input(ctx).pyrequests.nreq = 1;
  ctx.state.pyreport.current = 1;
  edit_input(ctx).pyrequests.req(1).npts = 1;
  edit_input(ctx).pyrequests.req(1).defl(1) = cv.yr;
  run(status);
  const std::string plot = contents(pytest::kPlot);
  // The group factor 0.5 halves the printed resistance: 871.20706 x 0.5 = 435.60353.
  EXPECT_NE(plot.find("   0.19065427        435.60353    "), std::string::npos) << plot;
}

// The analysis leaves the PI word as it is (the echo has made it exact before).
TEST_F(ApiFrame, AnalysisDoesNotWriteThePiWord) {
  pile(20, 12.0, 24.0);
  soil({{0.0, 480.0, 8, 0.0, 0.0361, 0.0, 0.0, 50.0}});
  set_phi(1, 30.0);
  // Without report output the run leaves the single-precision word as it is, yet the secant at 0.3
  // still equals the curve built with the exact pi.
  ctx.run.numconst.pi = 3.1415927410125732;
  int status = 0;
  run(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ctx.run.numconst.pi, 3.1415927410125732);
  // the curve itself uses the exact pi whatever the word holds
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.3;
  run(status);
  const ApiSandCurve cv = apisand_curve(0.0361, rad(30.0), 50.0, 24.0, 120.0, 120.0, 1, 1);
  EXPECT_DOUBLE_EQ(ESEC[11] * 0.3, cv.p(0.3));
}

}  // namespace
