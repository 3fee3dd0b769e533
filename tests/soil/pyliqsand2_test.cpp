// The variant liquefied-sand builder against the one of code 11 at the same nodes: one
// test per difference (depth parameter, diameter factor, cap, layer sum, ladder, header).
// Expected values are worked from the relation p = Pd A (B y)^C directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "io/single_precision.hpp"
#include "py_fixture.hpp"
#include "report/common/labels.hpp"
#include "report/common/print.hpp"
#include "soil/pyliqsand.hpp"
#include "soil_fixture.hpp"

namespace trelk::soil {
namespace pyliqsand2_test {

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The variant relation worked out here (SI): zd in metres, bm the width in metres, y in
// metres; p in kN/m.
double variant_p(double zd, double bm, double y) {
  const double A = sp(3e-7) * std::pow(zd + 1.0, sp(6.05));
  const double B = sp(2.8) * std::pow(zd + 1.0, sp(0.11));
  const double C = sp(2.85) * std::pow(zd + 1.0, -sp(0.41));
  const double Pd = sp(3.81) * std::log(bm) + sp(5.6);
  const double pb = A * std::pow(sp(500.0) * B * bm, C);
  return Pd * std::min(A * std::pow(B * sp(1000.0) * y, C), pb);
}

class LiqSand2 : public pytest::PyFixture {
 protected:
  void si() {
    ctx.run.numconst.unitsys = 2;
    report::UNITLABELS(ctx, -1, 0);
  }
  void run2(int layer, int& status) {
    PYLIQSAND2(ctx, 1, layer, status, 1, 1, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
  }
  void run1(int layer, int& status) {
    PYLIQSAND(ctx, 1, layer, status, 1, 1, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
  }
};

// First layer, gamma' = 8 kN/m3, node at z = 5 m: zd = 0.1 * 8 * 5 = 4 where the code-11
// builder takes the depth, 5.
TEST_F(LiqSand2, DepthParameterFromTheOverburdenInTheFirstLayer) {
  si();
  pile(20, 0.5, 0.6);
  soil({{0.0, 12.0, 11, 0.0, 8.0}});
  DEFL[11] = 0.02;  // x = 5 m
  int status = 0;
  run2(1, status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(PREAC[11] / -variant_p(sp(0.1) * 8.0 * 5.0, 0.6, 0.02), 1.0, 1e-12);
  EXPECT_NEAR(PREAC[11] / -variant_p(4.0, 0.6, 0.02), 1.0, 1e-6);
  const double p2 = PREAC[11];
  run1(1, status);
  ASSERT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(PREAC[11], -liqsand_curve(false, 5.0, 0.6).p(0.02));
  EXPECT_NE(PREAC[11], p2);

  EXPECT_NEAR(liqsand2_zd(false, 5.0, 8.0), 4.0, 1e-6);
  // US customary: gamma' = 0.036 lb/in3 at zeq = 100 in gives 2.54 m
  EXPECT_NEAR(liqsand2_zd(true, 100.0, 0.036), 2.54, 1e-6);
}

// A lower layer takes the frame's equivalent depth: with control value 16 = 0 the true
// depth; otherwise the depth that the equivalent-depth rule gives the layer top.
TEST_F(LiqSand2, LowerLayerUsesTheEquivalentDepth) {
  si();
  pile(20, 0.5, 0.6);
  // The liquefied layer's cohesion enters only the clay rule of the equivalent depth.
  soil({{0.0, 3.0, 1, 30.0, 8.0}, {3.0, 12.0, 11, 10.0, 8.0}});
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.03;
  int status = 0;
  run2(2, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ctx.run.arrays.LAYEQD2(1, 2), 3.0);
  // x = 4 m, node 9: gamma' is 8 over the whole profile
  EXPECT_NEAR(PREAC[9] / -variant_p(sp(0.1) * 8.0 * 4.0, 0.6, 0.03), 1.0, 1e-12);

  // The equivalent depth of the top from the layer sums above it.
  ctx.run.anlctl.ctl(16) = 1;
  ctx.run.arrays.LAYEQD2(1, 2) = 0.0;
  run(status);  // the whole pile: the clay layer's sum first
  ASSERT_EQ(status, 0);
  ctx.run.arrays.LAYEQD2(1, 2) = 0.0;
  run2(2, status);
  ASSERT_EQ(status, 0);
  const double top = ctx.run.arrays.LAYEQD2(1, 2);
  EXPECT_GT(top, 0.0);
  EXPECT_GT(std::fabs(top - 3.0), 1e-3);
  EXPECT_NEAR(PREAC[9] / -variant_p(sp(0.1) * 8.0 * (4.0 - 3.0 + top), 0.6, 0.03), 1.0, 1e-12);
}

// Pd: the same at 0.6 m; at 0.2 m the logarithmic form, below zero, where the code-11
// builder takes 0.2 / 0.3.
TEST(LiqSand2Curve, DiameterFactorIsAlwaysLogarithmic) {
  EXPECT_EQ(liqsand2_curve(false, 2.0, 0.6).Pd, liqsand_curve(false, 2.0, 0.6).Pd);
  const double pd = liqsand2_curve(false, 2.0, 0.2).Pd;
  EXPECT_NEAR(pd, 3.81 * std::log(0.2) + 5.6, 1e-6);
  EXPECT_LT(pd, 0.0);
  EXPECT_NEAR(liqsand_curve(false, 2.0, 0.2).Pd, 0.2 / 0.3, 1e-7);
  // US customary: 24 in is 0.6096 m
  EXPECT_NEAR(liqsand2_curve(true, 2.0, 24.0).Pd, 3.81 * std::log(0.6096) + 5.6, 1e-6);
}

// Deep, where A (150 B)^C exceeds 15: the code-11 builder stops at 15 Pd, the variant only
// at Pd pb (times 5.7143 in lb/in).
TEST(LiqSand2Curve, OnlyTheHalfWidthCaps) {
  const double zd = 6.0, b = 0.6;
  const LiqSandCurve c1 = liqsand_curve(false, zd, b);
  const LiqSand2Curve c2 = liqsand2_curve(false, zd, b);
  ASSERT_GT(c1.pa, 15.0);
  EXPECT_NEAR(c1.p(0.5), 15.0 * c1.Pd, 1e-9);
  EXPECT_GT(c2.pb, 15.0);
  EXPECT_NEAR(c2.pmax, c2.Pd * c2.pb, 1e-12);
  EXPECT_NEAR(c2.p(0.5), c2.Pd * c2.pb, 1e-9);
  EXPECT_GT(c2.p(0.5), c1.p(0.5));
  // below half the width the relation itself
  EXPECT_NEAR(c2.p(0.01) / variant_p(zd, b, 0.01), 1.0, 1e-12);
  // US customary units: the same curve in lb/in
  const LiqSand2Curve us = liqsand2_curve(true, zd, 24.0);
  EXPECT_NEAR(us.pmax, us.Pd * us.pb * sp(5.7143), 1e-9);
  EXPECT_NEAR(us.p(20.0), us.pmax, 1e-9);
}

// A layer of three nodes (x = 1.5, 2, 2.5 m under a clay to 1.2 m, bottom 2.6 m): d1 pmax
// at each of the three, where the code-11 builder adds nothing at the first, the
// trapezoids after it and (bottom - x) pmax at the last.
TEST_F(LiqSand2, LayerSumAtEveryNode) {
  si();
  pile(20, 0.5, 0.6);
  soil({{0.0, 1.2, 1, 30.0, 8.0}, {1.2, 2.6, 11, 0.0, 8.0}, {2.6, 12.0, 1, 30.0, 8.0}});
  ASSERT_EQ(ctx.run.arrays.LAYNODE2(1, 2), 4);
  ASSERT_EQ(ctx.run.arrays.LAYNODE1(1, 2), 6);
  int status = 0;
  run2(2, status);
  ASSERT_EQ(status, 0);
  const double xs[3] = {1.5, 2.0, 2.5};
  double sum2 = 0.0;
  for (double x : xs) sum2 += 0.5 * liqsand2_curve(false, sp(0.1) * 8.0 * x, 0.6).pmax;
  EXPECT_NEAR(ctx.run.arrays.LAYEQD1(1, 2) / sum2, 1.0, 1e-13);

  run1(2, status);
  ASSERT_EQ(status, 0);
  double pm[3];
  for (int i = 0; i < 3; ++i) pm[i] = liqsand_curve(false, 8.0 * xs[i] / sp(10.0), 0.6).pmax;
  const double sum1 = 0.25 * (pm[0] + pm[1]) + 0.25 * (pm[1] + pm[2]) + (2.6 - 2.5) * pm[2];
  EXPECT_NEAR(ctx.run.arrays.LAYEQD1(1, 2) / sum1, 1.0, 1e-12);
}

// The ladder: b / 100 times fixed fractions at any depth, where the code-11 ladder is
// fractions of the deflection at which 15 kN/m is reached.
TEST(LiqSand2Curve, LadderOfFractionsOfTheWidth) {
  const double f[17] = {0.0005, 0.001, 0.003, 0.006, 0.009, 0.02, 0.04, 0.06, 0.08,
                        0.1,    0.25,  0.5,   0.75,  1.0,   4.0,  8.0,  12.0};
  for (double zd : {0.5, 3.0, 8.0}) {
    const LiqSand2Curve si = liqsand2_curve(false, zd, 0.6);
    const LiqSand2Curve us = liqsand2_curve(true, zd, 24.0);
    for (int k = 1; k <= 17; ++k) {
      EXPECT_NEAR(si.ladder(k) / (0.006 * f[k - 1]), 1.0, 1e-6) << k;
      EXPECT_NEAR(us.ladder(k) / (0.24 * f[k - 1]), 1.0, 1e-6) << k;
    }
  }
  EXPECT_NE(liqsand2_curve(false, 2.0, 0.6).ladder(17), liqsand_curve(false, 2.0, 0.6).ladder(17));
}

// Report mode: the clay header and the frame's point heading, no "Pu" line; the ladder's
// points; the rows of the code-11 builder.
TEST_F(LiqSand2, ReportHeaderAndLadderSi) {
  si();
  pile(20, 0.3, 0.6);
  soil({{0.0, 20.0, 11, 0.0, 8.0}});
  auto& A = ctx.run.arrays;
  A.NODEDEPTH(1, 1) = A.NODEXP(1, 1) = 2.0;
  A.NODEDEPTH(1, 2) = A.NODEXP(1, 2) = 2.3;
  A.LAYNODE2(1, 1) = A.LAYNODE1(1, 1) = 1;
  ctx.state.pyreport.curveout = 1;
  ctx.state.pyreport.pyprint = 1;
  int status = 0;
  run2(1, status);
  ASSERT_EQ(status, 0);
  const auto lines = soiltest::lines_of(contents(pytest::kEcho));
  ASSERT_EQ(lines.size(), 6u + 17u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "         DEPTH BELOW GS      DIAM         C         GAMMA");
  EXPECT_EQ(lines[2], spaces(15) + " M" + spaces(13) + "MM" + spaces(7) + " KN/ M**2" + spaces(4) + " KN/ M**3");
  EXPECT_EQ(lines[3], spaces(8) + "      2.00" + spaces(6) + "   600.000" + spaces(3) + " 0.0000E+00" + spaces(2) +
                          " 0.8000E+01");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], spaces(37) + "Y, M" + spaces(13) + "P, KN/ M");
  // First ladder point: 0.6 / 100 * 0.0005 = 3e-6 m; zd = 0.1 * 8 * 2 = 1.6.
  const double y1 = 0.6 / sp(100.0) * sp(0.0005);
  EXPECT_EQ(lines[6], spaces(27) + report::real_field(14, 5, y1, -4) +
                          report::real_field(20, 5, variant_p(1.6, 0.6, y1), -4) + " ");
  for (const auto& l : lines) EXPECT_EQ(l.find("Pu"), std::string::npos);
  const auto plot = soiltest::lines_of(contents(pytest::kPlot));
  ASSERT_EQ(plot.size(), 18u);
  EXPECT_DOUBLE_EQ(std::stod(plot[0]), 2.0);
  EXPECT_NEAR(std::stod(plot[17].substr(7, 20)) / (0.006 * 12.0), 1.0, 1e-6);
}

// The header in US customary units, pounds: cohesion and unit weight per square and cubic
// foot.
TEST_F(LiqSand2, ReportHeaderUsCustomary) {
  pile(20, 12.0, 24.0);
  soil({{0.0, 480.0, 11, 5.0, 0.05}});
  auto& A = ctx.run.arrays;
  A.NODEDEPTH(1, 1) = A.NODEXP(1, 1) = 100.0;
  A.NODEDEPTH(1, 2) = A.NODEXP(1, 2) = 112.0;
  A.LAYNODE2(1, 1) = A.LAYNODE1(1, 1) = 1;
  ctx.state.pyreport.curveout = 1;
  ctx.state.pyreport.pyprint = 1;
  int status = 0;
  run2(1, status);
  ASSERT_EQ(status, 0);
  const auto lines = soiltest::lines_of(contents(pytest::kEcho));
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[2], spaces(15) + "FT" + spaces(13) + "IN" + spaces(7) + "LBS/FT**2" + spaces(4) + "LBS/FT**3");
  // 100 in = 8.33 ft; 24 in; 5 psi = 720 psf; 0.05 pci = 86.4 pcf
  EXPECT_EQ(lines[3], spaces(8) + "      8.33" + spaces(6) + "    24.000" + spaces(3) + " 0.7200E+03" + spaces(2) +
                          " 0.8640E+02");
  EXPECT_EQ(lines[5], spaces(37) + "Y,IN" + spaces(13) + "P,LBS/IN");
}

}  // namespace pyliqsand2_test
}  // namespace trelk::soil
