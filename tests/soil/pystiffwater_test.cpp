// Stiff clay with free water (code 2): the curve against the method worked by hand, the
// segment boundaries, the residual ratio and the layer sum, the equivalent depth of a
// lower layer, the ladders and the report header.
#include "soil/pystiffwater.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "io/single_precision.hpp"
#include "py_fixture.hpp"
#include "report/common/labels.hpp"

namespace trelk::soil {
namespace pystiffwater_test {

using pytest::PyFixture;

double rel(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b), 1e-300); }

// The depth factors of the method at z/b, as tabulated: As 0.223, 0.46, 0.55, 0.59, 0.60
// at 0..4 (flat beyond); Ac 0.20, 0.29, 0.30 at 0..2 (flat beyond).
double as_hand(double zb) {
  const double t[6] = {0.223, 0.46, 0.55, 0.59, 0.60, 0.60};
  const int i = std::clamp(static_cast<int>(zb), 0, 4);
  return t[i] + (zb - i) * (t[i + 1] - t[i]);
}
double ac_hand(double zb) {
  const double t[4] = {0.20, 0.29, 0.30, 0.30};
  const int i = std::clamp(static_cast<int>(zb), 0, 2);
  return t[i] + (zb - i) * (t[i + 1] - t[i]);
}

// The example: c = ca = 10 psi, gamma' = 0.04 pci, b = 24 in, zeq = 48 in (zeq/b = 2:
// As = 0.55, Ac = 0.30), e50 = 0.005, k 500 static / 200 cyclic.
// pct = (20 + 1.92) 24 + 2.83*10*48 = 526.08 + 1358.4 = 1884.48; pcd = 11*10*24 = 2640;
// y50 = 0.12.
StiffWaterCurve example(int loadkind) {
  const double k = loadkind == 1 ? 500.0 : 200.0;
  return stiffwater_curve(loadkind, 10.0, 10.0, 0.04, 0.005, k, sp(0.55), sp(0.30), 24.0, 48.0);
}

TEST(StiffWaterCurve, StaticByHand) {
  const StiffWaterCurve cv = example(1);
  EXPECT_LT(rel(cv.pct, 1884.48), 1e-5);
  EXPECT_LT(rel(cv.pcd, 2640.0), 1e-5);
  EXPECT_LT(rel(cv.pc, 1884.48), 1e-5);
  EXPECT_LT(rel(cv.y50, 0.12), 1e-12);  // e50 b, no factor 2.5
  EXPECT_LT(rel(cv.p(0.066), 698.78), 1e-5);  // 0.5 pc sqrt(As) at As y50
  EXPECT_LT(rel(cv.R, 0.0849843), 1e-5);      // 1.225 sqrt(0.55) - 0.75*0.55 - 0.411
  EXPECT_EQ(cv.p(0.0), 0.0);
  EXPECT_EQ(cv.small_modulus(), 500.0 * 48.0);
  // second segment at 3 As y50: 0.5 pc sqrt(1.65) - 0.055 pc 2^1.25
  const double pc = cv.pc;
  EXPECT_LT(rel(cv.p(0.198), 0.5 * pc * std::sqrt(1.65) - 0.055 * pc * std::pow(2.0, 1.25)), 1e-5);
  // third segment at 12 As y50: 0.5 pc sqrt(3.3) - 0.411 pc - 0.0625 pc / 0.12 * 0.396
  EXPECT_LT(rel(cv.p(0.792), 0.5 * pc * std::sqrt(3.3) - 0.411 * pc - 0.0625 * pc / 0.12 * 0.396), 1e-5);
  // residual
  EXPECT_LT(rel(cv.p(5.0), 0.5 * pc * std::sqrt(3.3) - 0.75 * 0.55 * pc - 0.411 * pc), 1e-5);
}

TEST(StiffWaterCurve, EachStaticBoundaryBelongsToTheLowerSegment) {
  const StiffWaterCurve cv = example(1);
  const double pc = cv.pc, As = cv.As, y50 = cv.y50;
  const double ya = As * y50;
  // at As y50: the pure parabola (the 0.055 term would be 0 there anyway)
  EXPECT_EQ(cv.p(ya), sp(0.5) * pc * std::sqrt(ya / y50));
  // at 6 As y50: the 0.055 segment, not the linear decline
  const double y6 = sp(6.0) * As * y50;
  const double seg2 = sp(0.5) * pc * std::sqrt(y6 / y50) - sp(0.055) * pc * std::pow(y6 / ya - 1.0, sp(1.25));
  EXPECT_EQ(cv.p(y6), seg2);
  const double seg3at6 = sp(0.5) * pc * std::sqrt(sp(6.0) * As) - sp(0.411) * pc;
  EXPECT_NE(cv.p(y6), seg3at6);
  // at 18 As y50: the linear decline, not the residual
  const double y18 = sp(18.0) * As * y50;
  const double seg3 = sp(0.5) * pc * std::sqrt(sp(6.0) * As) - sp(0.411) * pc - (sp(0.0625) * pc / y50) * (y18 - y6);
  EXPECT_EQ(cv.p(y18), seg3);
}

TEST(StiffWaterCurve, CyclicByHand) {
  const StiffWaterCurve cv = example(0);
  EXPECT_LT(rel(cv.yp, 0.2706), 1e-5);  // 4.1 As y50
  EXPECT_LT(rel(cv.p(0.45 * 0.2706), 565.344), 1e-5);  // Ac pc at t = 0
  EXPECT_LT(rel(cv.p(3.0), 95.7128), 1e-5);  // beyond 1.8 yp
  EXPECT_LT(rel(cv.p(1.8 * 0.2706 * 1.0001), 95.7128), 1e-5);
  EXPECT_LT(rel(cv.R, 0.0509000), 1e-5);  // 0.936*0.30 - 0.418*0.55
  EXPECT_EQ(cv.p(0.0), 0.0);
  // at 0.6 yp the first branch: Ac pc (1 - (1/3)^2.5); just above, the straight decline
  const double y6 = sp(0.6) * cv.yp;
  EXPECT_LT(rel(cv.p(y6), 565.344 * (1.0 - std::pow(1.0 / 3.0, 2.5))), 1e-5);
  EXPECT_LT(rel(cv.p(1.2 * 0.2706), 0.936 * 565.344 - 0.085 * 1884.48 / 0.12 * 0.6 * 0.2706), 1e-5);
}

TEST(StiffWaterCurve, InitialLineCutsTheCurve) {
  // a small k: the line k zeq y lies below the parabola near the origin
  const StiffWaterCurve cv = stiffwater_curve(1, 10.0, 10.0, 0.04, 0.005, 10.0, sp(0.55), sp(0.30), 24.0, 48.0);
  EXPECT_EQ(cv.p(0.01), 480.0 * 0.01);
  EXPECT_LT(cv.p(0.066), 0.5 * cv.pc * std::sqrt(0.55));
}

TEST(StiffWaterCurve, OtherLoadingKindBuildsTheCyclicCurveWithoutResidualRatio) {
  const StiffWaterCurve cy = example(0);
  const StiffWaterCurve other = stiffwater_curve(2, 10.0, 10.0, 0.04, 0.005, 200.0, sp(0.55), sp(0.30), 24.0, 48.0);
  EXPECT_EQ(other.R, 0.0);
  for (double y : {0.05, 0.2, 0.4, 3.0}) EXPECT_EQ(other.p(y), cy.p(y));
}

TEST(StiffWaterCurve, FlowResistanceTakesOverDeep) {
  // zeq = 200: pct = (20 + 8) 24 + 5660 = 6332 > pcd = 2640
  const StiffWaterCurve cv = stiffwater_curve(1, 10.0, 10.0, 0.04, 0.005, 500.0, sp(0.6), sp(0.3), 24.0, 200.0);
  EXPECT_EQ(cv.pc, cv.pcd);
  // c = 0: no resistance at all
  const StiffWaterCurve z = stiffwater_curve(1, 0.0, 0.0, 0.04, 0.005, 500.0, sp(0.6), sp(0.3), 24.0, 200.0);
  EXPECT_EQ(z.pc, 0.0);
  for (double y : {0.01, 0.1, 1.0, 10.0}) EXPECT_EQ(z.p(y), 0.0);
}

TEST(StiffWaterCurve, Ladders) {
  const StiffWaterCurve st = example(1), cy = example(0);
  const double ay = 0.066, yp = 0.2706;
  const double sfrac[17] = {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6, 10, 14, 18, 26};
  const double cfrac[17] = {0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5, 0.55, 0.6, 1.0, 1.4, 1.8, 10};
  for (int k = 1; k <= 17; ++k) {
    EXPECT_NEAR(st.ladder(k), sfrac[k - 1] * ay, 1e-6) << k;
    EXPECT_NEAR(cy.ladder(k), cfrac[k - 1] * yp, 1e-6) << k;
  }
}

// ---------------------------------------------------------------------------------------
// Through the frame.

class StiffWaterFrame : public PyFixture {};

TEST_F(StiffWaterFrame, ExampleNodeWithDefaultK) {
  for (int lk : {1, 0}) {
    pile(10, 12.0);
    soil({{0.0, 480.0, 2, 10.0, 0.04, 0.005, 0.0, 0.0}});  // k from the default table
    ctx.run.anlctl.loadkind = lk;
    DEFL[5] = lk == 1 ? 0.066 : 0.45 * 0.2706;  // node 5: z = 48 in
    DEFL[6] = 3.0;
    int status = 0;
    run(status);
    ASSERT_EQ(status, 0);
    EXPECT_LT(rel(-PREAC[5], lk == 1 ? 698.78 : 565.344), 1e-5) << lk;
    // y = 0: the secant modulus is Ki with the default k (500 static, 200 cyclic)
    DEFL[5] = 0.0;
    run(status);
    EXPECT_EQ(ESEC[5], (lk == 1 ? 500.0 : 200.0) * 48.0);
    EXPECT_EQ(PREAC[5], 0.0);
  }
}

// The layer sum of one layer against the trapezoid rule by hand: node j adds
// 0.5 (pc(j-1) + pc(j)) R(j) d, with pc 0 before the first node that gets a curve.
TEST_F(StiffWaterFrame, LayerSumByHand) {
  for (int lk : {1, 0, 2}) {
    pile(12, 12.0);
    soil({{0.0, 120.0, 2, 10.0, 0.04, 0.005, 0.0, 500.0}, {120.0, 480.0, 2, 10.0, 0.04, 0.005, 0.0, 500.0}});
    ctx.run.anlctl.loadkind = lk;
    int status = 0;
    run(status);
    ASSERT_EQ(status, 0);
    double sum = 0.0, prev = 0.0;
    for (int j = 2; j <= 11; ++j) {
      const double z = 12.0 * (j - 1);
      const double pc = std::min((20.0 + 0.04 * z) * 24.0 + 28.3 * z, 2640.0);
      const double As = as_hand(z / 24.0), Ac = ac_hand(z / 24.0);
      const double R = lk == 1 ? 1.225 * std::sqrt(As) - 0.75 * As - 0.411 : lk == 0 ? 0.936 * Ac - 0.418 * As : 0.0;
      sum += 0.5 * (prev + pc) * R * 12.0;
      prev = pc;
    }
    if (lk == 2) {
      EXPECT_EQ(ctx.run.arrays.LAYEQD1(1, 1), 0.0);
    } else {
      EXPECT_LT(rel(ctx.run.arrays.LAYEQD1(1, 1), sum), 1e-5) << lk;
    }
  }
}

// Two identical layers with the layered-soil method on: the equivalent depth of the lower
// layer's top (48 in, within the transition depth zc = 9cb / (gamma b + 2.83 c) = 73.8 in)
// converges as the node spacing shrinks and ends within the march's own step, zc / 40, of
// the true depth. (The march sums 40 right-hand steps, so its limit lies a fraction of a
// step above the true depth: 47.08 in static, 47.52 in cyclic loading.)
TEST_F(StiffWaterFrame, IdenticalLayersTendToTheTrueDepth) {
  const double step = 9.0 * 10.0 * 24.0 / (0.04 * 24.0 + 28.3) / 40.0;
  for (int lk : {1, 0}) {
    double prev = -1.0, prevdiff = 1e9;
    for (double h : {12.0, 6.0, 3.0, 1.5, 0.75, 0.375}) {
      const int n = static_cast<int>(60.0 / h + 0.5);
      pile(n, h);
      soil({{0.0, 48.0, 2, 10.0, 0.04, 0.005, 0.0, 500.0}, {48.0, 480.0, 2, 10.0, 0.04, 0.005, 0.0, 500.0}});
      ctx.run.anlctl.ctl(16) = 1;
      ctx.run.anlctl.ctl(17) = 0;
      ctx.run.anlctl.loadkind = lk;
      for (int j = 1; j <= n + 1; ++j) DEFL[j] = 0.1;
      int status = 0;
      run(status);
      ASSERT_EQ(status, 0);
      const double zeq = ctx.run.arrays.LAYEQD2(1, 2);
      if (prev > 0.0) {
        const double diff = std::fabs(zeq - prev);
        EXPECT_LT(diff, prevdiff) << lk << " " << h;
        prevdiff = diff;
      }
      prev = zeq;
    }
    EXPECT_LT(prevdiff, 0.25) << lk;
    EXPECT_LT(std::fabs(prev - 48.0), step) << lk;
  }
}

// Stiff clay with free water under soft clay: the 40-step march of the equivalent depth,
// computed once and kept.
TEST_F(StiffWaterFrame, EquivalentDepthMarchOnceAndKept) {
  pile(20, 12.0);
  soil({{0.0, 60.0, 1, 5.0, 0.04, 0.01}, {60.0, 480.0, 2, 12.0, 0.04, 0.005, 0.0, 500.0}});
  ctx.run.anlctl.ctl(16) = 1;
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.1;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const double F = ctx.run.arrays.LAYEQD1(1, 1);
  // the march by hand: b = 24, c = ca = 12, gamma = 0.04 at the first node (x = 72)
  const double b = 24.0, c = 12.0, g = 0.04;
  const double zc = (11.0 * c - 2.0 * c) * b / (g * b + 2.83 * c);
  const double h = zc / 40.0;
  double sum = 0.0, zeq = -1.0, fac = 0.0;
  for (int i = 1; i <= 40 && zeq < 0.0; ++i) {
    const double d = i * h, As = as_hand(d / b);
    fac = 1.225 * std::sqrt(As) - 0.411 - 0.75 * As;
    const double before = sum;
    sum += h * fac * ((g * b + 2.83 * c) * d + 2.0 * c * b);
    if (sum > F) zeq = d - h * (sum - F) / (sum - before);
  }
  if (zeq < 0.0) zeq = zc + (F - sum) / (11.0 * c * b * fac);
  EXPECT_LT(rel(ctx.run.arrays.LAYEQD2(1, 2), zeq), 1e-5);
  const double kept = ctx.run.arrays.LAYEQD2(1, 2);
  ctx.tables.soilcurves.SCCOHES(1) = ctx.tables.soilcurves.SCCOHES(2) = 30.0;
  run(status);
  EXPECT_EQ(ctx.run.arrays.LAYEQD2(1, 2), kept);
}

// A lower layer whose cohesion rises linearly, c(x) = 10 + 0.1 (x - 60), under soft clay,
// nodes every 12 in (first node of the layer at x = 72). At x = 96 the analysis takes the
// trapezoid average from x = 72, c(84) = 12.4; report mode the mean of c(96) = 13.6 and
// c(60) = 10, 11.8 (1699 lb/ft2 printed as 0.17E+04, against 0.18E+04 for 12.4).
TEST_F(StiffWaterFrame, AverageCohesionInTheAnalysisAndInReportMode) {
  pile(20, 12.0, 48.0);  // wide enough for the wedge to govern at 96 in
  soil({{0.0, 60.0, 1, 5.0, 0.04, 0.01}, {60.0, 480.0, 2, 10.0, 0.04, 0.005, 0.0, 800.0}});
  ctx.tables.soilcurves.SCCOHES(4) = 10.0 + 0.1 * 420.0;
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.05;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  // node 9: z = zeq = 96, z/b = 2: As = 0.55, Ac = 0.30
  const StiffWaterCurve an = stiffwater_curve(1, 13.6, 12.4, 0.04, 0.005, 800.0, sp(0.55), sp(0.3), 48.0, 96.0);
  const StiffWaterCurve rp = stiffwater_curve(1, 13.6, 11.8, 0.04, 0.005, 800.0, sp(0.55), sp(0.3), 48.0, 96.0);
  ASSERT_EQ(an.pc, an.pct);
  EXPECT_LT(rel(ESEC[9] * 0.05, an.p(0.05)), 1e-9);
  EXPECT_GT(rel(an.p(0.05), rp.p(0.05)), 1e-3);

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
  EXPECT_NE(echo.find("\n               8.00         48.000   0.20E+04   0.17E+04   0.69E+02  0.5000E-02\n"),
            std::string::npos)
      << echo;
}

// ---------------------------------------------------------------------------------------
// Report.

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Only the lines closed by a line end: a report line left open does not count.
std::vector<std::string> lines_of(const std::string& t) { return trelk::testutil::ended_lines(t); }

class StiffWaterReport : public PyFixture {
 protected:
  void request(double x, int loadkind) {
    pile(20, 12.0);
    soil({{0.0, 480.0, 2, 10.0, 0.04, 0.005, 0.0, 0.0}});
    auto& A = ctx.run.arrays;
    A.NODEDEPTH(1, 1) = A.NODEXP(1, 1) = x;
    A.NODEDEPTH(1, 2) = A.NODEXP(1, 2) = x + 12.0;
    A.LAYNODE2(1, 1) = A.LAYNODE1(1, 1) = 1;
    ctx.state.pyreport.curveout = 1;
    ctx.state.pyreport.pyprint = 1;
    ctx.run.anlctl.loadkind = loadkind;
    ctx.state.pyreport.npts = 0;
  }
};

TEST_F(StiffWaterReport, HeaderInKipsThenTheFrameHeading) {
  request(48.0, 1);
  ctx.run.anlctl.ctl(20) = 1;
  report::UNITLABELS(ctx, 1, 1);
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const auto lines = lines_of(contents(pytest::kEcho));
  ASSERT_EQ(lines.size(), 7u + 17u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "         DEPTH BELOW GS      DIAM        C         CAVG      GAMMA        E50");
  EXPECT_EQ(lines[2], "               FT             IN     KIP/FT**2  KIP/FT**2  KIP/FT**3");
  EXPECT_EQ(lines[3], "               4.00         24.000   0.14E+01   0.14E+01   0.69E-01  0.5000E-02");
  EXPECT_EQ(lines[4], "         AS = 0.55,    AC = 0.30,    EQ. DEPTH =    4.00 FT");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], spaces(37) + "Y,IN" + spaces(13) + "P,KIP/IN");
  // the static ladder: 0, then 0.5 As y50 = 0.033 in steps; the resistance in kips
  EXPECT_NEAR(std::stod(lines[9].substr(21, 20)), 0.066, 1e-6);
  EXPECT_NEAR(std::stod(lines[9].substr(41, 20)), 0.69878, 1e-5);
  EXPECT_NEAR(std::stod(lines[23].substr(21, 20)), 26 * 0.066, 1e-5);
  for (const auto& l : lines) EXPECT_EQ(l.find("WARNING"), std::string::npos);
  // PLOTFILE: the coordinate, then the points in pounds
  const auto plot = lines_of(contents(pytest::kPlot));
  ASSERT_EQ(plot.size(), 18u);
  EXPECT_DOUBLE_EQ(std::stod(plot[0]), 48.0);
  EXPECT_NEAR(std::stod(plot[3].substr(17)), 698.78, 0.005);
}

TEST_F(StiffWaterReport, CyclicLadderAndCurveKind) {
  request(48.0, 0);
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const auto lines = lines_of(contents(pytest::kEcho));
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_NEAR(std::stod(lines[16].substr(21, 20)), 0.45 * 0.2706, 1e-6);
  EXPECT_NEAR(std::stod(lines[16].substr(41, 20)), 565.344, 1e-3);
  EXPECT_NEAR(std::stod(lines[23].substr(21, 20)), 2.706, 1e-5);
  EXPECT_NEAR(std::stod(lines[23].substr(41, 20)), 95.7128, 1e-3);

  request(48.0, 0);
  ctx.state.curvepoint.flag = 1;
  run(status);
  EXPECT_EQ(ctx.state.curvepoint.ptkind, 2);
}

}  // namespace pystiffwater_test
}  // namespace trelk::soil
