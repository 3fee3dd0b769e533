// Soft clay p-y curves: the curve of one node against the method worked by hand.
#include "soil/pysoftclay.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/golden.hpp"
#include "io/single_precision.hpp"
#include "py_fixture.hpp"
#include "report/common/labels.hpp"
#include "run/inputedit.hpp"

namespace trelk::soil {
namespace pysoftclay_test {

// The reference node: c = 5 psi, b = 24 in, gamma' = 0.0347 pci, e50 = 0.01, J = 0.5,
// depth 120 in. By hand: Np = 3 + 0.0347*120/5 + 0.5*120/24 = 6.3328,
// pu = 6.3328*5*24 = 759.936 lb/in, y50 = 2.5*0.01*24 = 0.6 in, p(y50) = pu/2 = 379.968.
// Cyclic: xr = 6*5*24 / (0.0347*24 + 0.5*5) = 720 / 3.3328 = 216.0346 in > 120 in, so the
// curve decays beyond 3 y50 to pr = 0.72*pu*120/xr = 303.935 lb/in at 15 y50.
constexpr double kC = 5.0, kB = 24.0, kGam = 0.0347, kE50 = 0.01, kZ = 120.0;

SoftClayCurve ref(int loadkind, int code = 1, double J = 0.5, double k = 0.0) {
  return softclay_curve(code, loadkind, kC, kGam, kE50, J, k, kB, kZ);
}

TEST(SoftClayCurve, ReferenceNodeByHand) {
  for (int lk : {1, 0}) {
    const SoftClayCurve cv = ref(lk);
    EXPECT_NEAR(cv.pu, 759.936, 1e-3);
    EXPECT_NEAR(cv.y50, 0.6, 1e-7);
    EXPECT_NEAR(cv.p(cv.y50), 379.968, 1e-3);
    EXPECT_NEAR(cv.p(0.6), 379.97, 0.005);
    // cube-root rise: p(y50/8) = pu/4
    EXPECT_NEAR(cv.p(cv.y50 / 8.0), 759.936 / 4.0, 1e-3);
  }
}

TEST(SoftClayCurve, StaticIsContinuousAtEightY50AndFlatBeyond) {
  const SoftClayCurve cv = ref(1);
  EXPECT_NEAR(cv.p(8.0 * cv.y50), cv.pu, 1e-4);  // 0.5 * 8^(1/3) = 1
  EXPECT_NEAR(cv.p(8.0 * cv.y50 * 1.0001), cv.pu, 1e-4);
  EXPECT_DOUBLE_EQ(cv.p(100.0), cv.pu);
  EXPECT_NEAR(cv.p(5.0 * 0.6), 0.5 * 759.936 * std::cbrt(5.0), 1e-3);
}

TEST(SoftClayCurve, CyclicAboveTransitionDepthDecaysToResidual) {
  const SoftClayCurve cv = ref(0);
  const double xr = 720.0 / 3.3328;
  EXPECT_NEAR(cv.xr, xr, 1e-4);
  const double pc = 0.72 * 759.936;
  const double pr = pc * 120.0 / xr;
  EXPECT_NEAR(cv.pr, pr, 1e-3);
  // at 3 y50 the curve jumps from 0.5*3^(1/3) pu (0.721 pu) to 0.72 pu
  EXPECT_NEAR(cv.p(1.8), 0.5 * 759.936 * std::cbrt(3.0), 1e-3);
  EXPECT_NEAR(cv.p(1.8 + 1e-9), pc, 1e-3);
  // linear from 0.72 pu at 3 y50 to pr at 15 y50, flat beyond
  EXPECT_NEAR(cv.p(5.4), pc + (5.4 - 1.8) * (pr - pc) / 7.2, 1e-3);
  EXPECT_NEAR(cv.p(9.0), pr, 1e-3);
  EXPECT_NEAR(cv.p(50.0), pr, 1e-3);
}

TEST(SoftClayCurve, CyclicBelowTransitionDepthIsFlat) {
  const SoftClayCurve cv = softclay_curve(1, 0, kC, kGam, kE50, 0.5, 0.0, kB, 300.0);
  EXPECT_LT(cv.xr, 300.0);
  EXPECT_NEAR(cv.pu, 9.0 * 5.0 * 24.0, 1e-3);  // Np > 9 at 300 in
  EXPECT_NEAR(cv.p(4.0), 0.72 * cv.pu, 1e-3);
  EXPECT_NEAR(cv.p(40.0), 0.72 * cv.pu, 1e-3);
}

TEST(SoftClayCurve, SmallDeflectionModulus) {
  const SoftClayCurve cv = ref(1);
  // Kmax is the secant at y = 1e-14 of the cube-root curve
  const double at = 0.5 * cv.pu * std::cbrt(1e-14 / cv.y50) / 1e-14;
  EXPECT_NEAR(cv.Kmax / at, 1.0, 1e-6);
  EXPECT_DOUBLE_EQ(cv.small_modulus(), cv.Kmax);
  EXPECT_DOUBLE_EQ(cv.p(0.0), 0.0);
  EXPECT_DOUBLE_EQ(cv.p(5e-15), cv.Kmax * 5e-15);
}

TEST(SoftClayCurve, ZeroCohesionGivesNoResistance) {
  const SoftClayCurve cv = softclay_curve(1, 0, 0.0, kGam, kE50, 0.5, 0.0, kB, kZ);
  EXPECT_EQ(cv.pu, 0.0);
  EXPECT_EQ(cv.Kmax, 0.0);
  EXPECT_EQ(cv.xr, kB);
  for (double y : {0.0, 0.1, 1.0, 100.0}) EXPECT_EQ(cv.p(y), 0.0);
  // no unit weight either: still no division by zero
  const SoftClayCurve cv2 = softclay_curve(1, 0, 0.0, 0.0, kE50, 0.5, 0.0, kB, kZ);
  EXPECT_EQ(cv2.xr, kB);
  for (double y : {0.0, 0.1, 1.0, 100.0}) EXPECT_EQ(cv2.p(y), 0.0);
}

TEST(SoftClayCurve, UserJZeroRemovesWedgeTerm) {
  const SoftClayCurve cv = ref(0, 13, 0.0);
  EXPECT_NEAR(cv.pu, (3.0 + 0.0347 * 120.0 / 5.0) * 5.0 * 24.0, 1e-3);
  EXPECT_NEAR(cv.xr, 6.0 * 5.0 / 0.0347, 1e-2);
  // code 13 with J = 0.5 is code 1
  const SoftClayCurve a = ref(0, 13, 0.5), b = ref(0, 1, 0.5);
  for (double y : {0.0, 1e-15, 0.2, 1.0, 3.0, 20.0}) EXPECT_EQ(a.p(y), b.p(y));
}

TEST(SoftClayCurve, InitialKLineUntilItMeetsTheCurve) {
  const double k = 30.0;  // Ki = 3600 lb/in2
  const SoftClayCurve cv = ref(1, 14, 0.5, k);
  EXPECT_NEAR(cv.Ki, 3600.0, 1e-9);
  EXPECT_DOUBLE_EQ(cv.small_modulus(), cv.Ki);
  EXPECT_EQ(cv.p(0.0), 0.0);
  EXPECT_NEAR(cv.p(0.001), 3.6, 1e-9);  // on the line
  const SoftClayCurve plain = ref(1, 1);
  EXPECT_DOUBLE_EQ(cv.p(1.0), plain.p(1.0));  // on the soft-clay curve
  // a large k gives the soft-clay curve (except below 1e-14)
  const SoftClayCurve big = ref(0, 14, 0.5, 1e12);
  const SoftClayCurve j13 = ref(0, 13);
  for (double y : {1e-6, 0.2, 1.0, 3.0, 20.0}) EXPECT_EQ(big.p(y), j13.p(y));
}

TEST(SoftClayCurve, LayerSumTermByLoadingKind) {
  EXPECT_NEAR(ref(1).layer_sum_term(2.0), 2.0 * 759.936, 1e-3);
  EXPECT_NEAR(ref(0).layer_sum_term(2.0), 2.0 * 0.72 * 759.936, 1e-3);
  const SoftClayCurve other = softclay_curve(1, 2, kC, kGam, kE50, 0.5, 0.0, kB, kZ);
  EXPECT_EQ(other.layer_sum_term(2.0), 0.0);
  // any other loading kind builds the cyclic curve
  EXPECT_EQ(other.p(5.0), ref(0).p(5.0));
}

struct E50Case {
  double c;
  int units;
  double e50;
};

TEST(SoftClayDefaults, E50ByCohesionClass) {
  const E50Case cases[] = {
      {3.0, 1, 0.02},    {3.472222, 1, 0.01}, {7.0, 1, 0.005}, {20.0, 1, 0.005},
      {30.0, 1, 0.004},  {-1.0, 1, 0.02},     {20.0, 2, 0.02}, {23.94013, 2, 0.01},
      {200.0, 2, 0.004}, {5.0, 3, 0.001},     {500.0, 3, 0.001},
  };
  for (const auto& c : cases) EXPECT_EQ(softclay_e50_default(sp(c.c), c.units), sp(c.e50)) << c.c;
}

struct KCase {
  double c;
  int units, loadkind;
  double k;
};

TEST(SoftClayDefaults, KByCohesionClassAndLoading) {
  const KCase cases[] = {
      {5.0, 1, 0, 100.0},  {5.0, 1, 1, 250.0},   {7.0, 1, 0, 200.0},
      {20.0, 1, 0, 400.0}, {20.0, 1, 1, 1000.0}, {30.0, 1, 1, 2000.0},
      {60.0, 2, 1, 135723.5625}, {60.0, 2, 0, 54289.421875}, {10.0, 2, 0, 27144.7109375},
      {300.0, 2, 1, 542894.25},  {5.0, 3, 1, -7.0}, {5.0, 1, 2, -7.0},
  };
  for (const auto& c : cases) EXPECT_EQ(softclay_k_default(c.c, -7.0, c.units, c.loadkind), c.k) << c.c;
}

TEST(SoftClayCurve, ConstantsActAsSinglePrecision) {
  // 0.72 enters as 0.7200000286102295: the cyclic plateau carries it to the last digit
  const SoftClayCurve cv = softclay_curve(1, 0, kC, kGam, kE50, 0.5, 0.0, kB, 300.0);
  EXPECT_EQ(cv.p(10.0), 0.7200000286102295 * cv.pu);
}

}  // namespace pysoftclay_test
}  // namespace trelk::soil

// ---------------------------------------------------------------------------------------
// Report mode: the builder's header, the frame's heading and point rows, the warning.


namespace trelk::soil {
namespace pysoftclay_test {

// Code 14 below 1e-14: the secant modulus is Ki, the resistance min(soft-clay p, Ki y).
// With c = 0 the soft-clay curve is 0 (pu = 0), so the node has no resistance.
class SoftClayFrame : public pytest::PyFixture {};

TEST_F(SoftClayFrame, Code14BelowTheToleranceKeepsTheCutCurveValue) {
  pile(10, 12.0);
  soil({{0.0, 480.0, 14, 0.0, 0.0347, 0.01, 0.5, 30.0}});
  DEFL[6] = 5e-15;  // 60 in: Ki = 30 * 60 = 1800
  DEFL[7] = 5e-15;
  ctx.tables.soilcurves.SCCOHES(2) = 10.0;  // c rises to 10 psi at 480 in: 0.125 psi at 72 in
  int status = 0;
  PYCURVE(ctx, 1, status, 1, 1, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
  ASSERT_EQ(status, 0);
  // node 6 at 60 in: c = 1.25 psi, the soft-clay p at 5e-15 (about 3e-4) is far above Ki y
  EXPECT_EQ(ESEC[6], 1800.0);
  EXPECT_DOUBLE_EQ(PREAC[6], -1800.0 * 5e-15);
  // a layer without cohesion: p = 0 at every deflection, also below 1e-14
  ctx.tables.soilcurves.SCCOHES(2) = 0.0;
  PYCURVE(ctx, 1, status, 1, 1, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ESEC[6], 1800.0);
  EXPECT_EQ(PREAC[6], 0.0);
}

class SoftClayReport : public pytest::PyFixture {
 protected:
  // Node 1 of the pile placed at 120 in (10 ft) below the ground line in one layer of
  // the given code, as the p-y report places it; report mode with the print request 1.
  void request(int code, double J = 0.0) {
    pile(20, 12.0);
    soil({{0.0, 480.0, code, 5.0, 0.0347, 0.01, J, 0.0}});
    auto& A = ctx.run.arrays;
    A.NODEDEPTH(1, 1) = A.NODEXP(1, 1) = 120.0;
    A.NODEDEPTH(1, 2) = A.NODEXP(1, 2) = 132.0;
    for (int L = 1; L <= ctx.tables.soillayers.NLAYER; ++L) A.LAYNODE2(1, L) = 0;
    A.LAYNODE2(1, 1) = A.LAYNODE1(1, 1) = 1;
    ctx.state.pyreport.curveout = 1;
    ctx.state.pyreport.pyprint = 1;
    ctx.state.pyreport.npts = 0;
  }
};

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// One point row of the echo: 21 blanks, two fields of 20, the closing blank.
std::string row(const char* y, const char* p) {
  std::string a(y), b(p);
  return spaces(21) + spaces(20 - static_cast<int>(a.size())) + a + spaces(20 - static_cast<int>(b.size())) + b +
         " ";
}

// The 17-point ladder of 8 y50 = 4.8 in at 120 in (pu = 759.936 lb/in): the deflections
// and the cube-root curve 0.5 pu (y / 0.6)^(1/3), flat at pu beyond 4.8 in, each laid out
// by the column-print rule with 5 digits.
TEST_F(SoftClayReport, UsCustomaryGolden) {
  request(1);
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  // The report block, checked by hand: fixtures/softclay_report_us.txt.
  EXPECT_TRUE(trelk::golden::matches("soil/fixtures/softclay_report_us.txt", contents(pytest::kEcho)));

  // PLOTFILE: the node coordinate (list-directed), then the points as 1P,2(1X,G15.8)
  const std::string plot = contents(pytest::kPlot);
  const auto nl = plot.find('\n');
  ASSERT_NE(nl, std::string::npos);
  EXPECT_EQ(plot[0], ' ');
  EXPECT_DOUBLE_EQ(std::stod(plot.substr(0, nl)), 120.0);
  const std::string pts = plot.substr(nl + 1);
  EXPECT_EQ(pts.substr(0, 33), "   0.0000000       0.0000000    \n");
  EXPECT_NE(pts.find("\n  1.20000006E-03   47.872966    \n"), std::string::npos);
  EXPECT_NE(pts.find("\n   2.4000000       603.16161    \n"), std::string::npos);
  EXPECT_EQ(pts.substr(pts.size() - 33), "   5.7600002       759.93600    \n");
  EXPECT_EQ(std::count(pts.begin(), pts.end(), '\n'), 17);
}

TEST_F(SoftClayReport, KipsConvertTheForcesOfTheEcho) {
  request(1);
  ctx.run.anlctl.ctl(20) = 1;
  report::UNITLABELS(ctx, 1, 1);
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const auto lines = [](const std::string& t) {
    std::vector<std::string> v;
    std::size_t a = 0, b;
    while ((b = t.find('\n', a)) != std::string::npos) {
      v.push_back(t.substr(a, b - a));
      a = b + 1;
    }
    return v;
  }(contents(pytest::kEcho));
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[2], "               FT             IN       KIP/FT**2    KIP/FT**3");
  EXPECT_EQ(lines[3], "             10.00          24.000    0.7200E+00   0.5996E-01   0.1000E-01");
  EXPECT_EQ(lines[6], spaces(37) + "Y,IN" + spaces(13) + "P,KIP/IN");
  EXPECT_EQ(lines[23], row("5.76000", "0.75994"));
  // the plot file keeps pounds
  const std::string plot = contents(pytest::kPlot);
  EXPECT_EQ(plot.substr(plot.size() - 33), "   5.7600002       759.93600    \n");
}

TEST_F(SoftClayReport, SiUnitsHeader) {
  ctx.run.numconst.unitsys = 2;
  report::UNITLABELS(ctx, -1, 0);
  pile(20, 0.3, 0.6);
  soil({{0.0, 20.0, 13, 25.0, 9.5, 0.01, 0.25, 0.0}});
  auto& A = ctx.run.arrays;
  A.NODEDEPTH(1, 1) = A.NODEXP(1, 1) = 3.0;
  A.NODEDEPTH(1, 2) = A.NODEXP(1, 2) = 3.3;
  A.LAYNODE2(1, 1) = A.LAYNODE1(1, 1) = 1;
  ctx.state.pyreport.curveout = 1;
  ctx.state.pyreport.pyprint = 1;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const std::string echo = contents(pytest::kEcho);
  const std::string head =
      "\n"
      "         DEPTH BELOW GS      DIAM         C         GAMMA         E50           J\n"
      "                M             MM        KN/ M**2     KN/ M**3\n"
      "              3.00         600.000    0.2500E+02   0.9500E+01   0.1000E-01  0.2500E+00\n"
      "             EQ. DEPTH =    3.00  M\n"
      "\n" +
      spaces(37) + "Y, M" + spaces(13) + "P, KN/ M\n";
  EXPECT_EQ(echo.substr(0, head.size()), head);
}

TEST_F(SoftClayReport, WarningAfterAZeroDeflectionPoint) {
  for (int code : {1, 14}) {
    request(code, 0.5);
    auto& rq = edit_input(ctx).pyrequests;
    rq.nreq = 1;
    ctx.state.pyreport.current = 1;
    ctx.state.pyreport.npts = 2;
    rq.req(1).npts = 2;
    rq.req(1).defl(1) = 0.6;
    rq.req(1).defl(2) = 0.0;
    int status = 0;
    run(status);
    ASSERT_EQ(status, 0);
    const std::string echo = contents(pytest::kEcho);
    // code 1 prints Kmax = (0.5 pu / y50)(y50 / 1e-14)^(2/3) = 9.7058e11; code 14 prints
    // Ki = k zeq = 250 * 120 (the default k of 5 psi, static)
    const std::string modulus = code == 1 ? "  0.9706E+12" : "  0.3000E+05";
    const std::string tail = row("0.60000", "379.968") + "\n" + row("0.00000", "0.00000") + "\n" + "\n" +
                             spaces(29) + "**** WARNING ****\n" + spaces(5) +
                             "DEFLECTION IS LESS THAN 1.0E-14.  THE PROGRAM\n" + spaces(5) +
                             "USED A SOIL MODULUS OF " + modulus + "\n";
    ASSERT_GE(echo.size(), tail.size());
    EXPECT_EQ(echo.substr(echo.size() - tail.size()), tail) << code;
    if (code == 14) {
      EXPECT_NE(echo.find("E50           J\n"), std::string::npos);
      EXPECT_NE(echo.find("   0.1000E-01  0.5000E+00\n"), std::string::npos);
    }
    for (int ch : {pytest::kEcho, pytest::kPlot}) ctx.run.units.open(ch, file(ch), io::Access::Write);
  }
}

}  // namespace pysoftclay_test
}  // namespace trelk::soil
