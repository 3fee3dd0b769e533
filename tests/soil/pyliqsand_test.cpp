// Liquefied sand p-y curves: the relation against values worked by hand in SI and US
// customary units, the depth parameter of lower layers, the deflection and secant rules
// of the analysis, the layer sum, the ladder and the report header and rows byte for byte.
#include "soil/pyliqsand.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "io/single_precision.hpp"
#include "py_fixture.hpp"
#include "report/common/labels.hpp"
#include "soil/soilprops.hpp"
#include "soil_fixture.hpp"
#include "run/inputedit.hpp"

namespace trelk::soil {
namespace pyliqsand_test {

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// SI, first layer, z = 2 m, b = 0.6 m: A = 3e-7 * 3^6.05, B = 2.8 * 3^0.11,
// C = 2.85 * 3^-0.41, Pd = 3.81 ln 0.6 + 5.6; the relation passes 15 kN/m before 150 mm.
TEST(LiqSandCurve, SiFirstLayerTheCapOf15Governs) {
  const LiqSandCurve cv = liqsand_curve(false, liqsand_zd(false, true, 2.0, 8.0), 0.6);
  EXPECT_EQ(cv.zd, 2.0);
  EXPECT_NEAR(cv.A / 2.31049e-4, 1.0, 1e-5);
  EXPECT_NEAR(cv.B / 3.15967, 1.0, 1e-5);
  EXPECT_NEAR(cv.C / 1.81646, 1.0, 1e-5);
  EXPECT_NEAR(cv.Pd / 3.65375, 1.0, 1e-5);
  EXPECT_GT(cv.pa, 15.0);
  EXPECT_GT(cv.pb, 15.0);
  EXPECT_NEAR(cv.pmax / 54.8063, 1.0, 1e-5);
  // ymax: where A (1000 B y)^C reaches 15
  EXPECT_NEAR(cv.A * std::pow(1000.0 * cv.B * cv.ymax(), cv.C), 15.0, 1e-9);
  EXPECT_LT(cv.ymax(), 0.15);
  EXPECT_NEAR(cv.p(0.05) / 8.3200781, 1.0, 1e-7);
  EXPECT_NEAR(cv.p(cv.ymax() * 1.1), cv.pmax, 1e-12);
}

// z = 1 m, b = 0.4 m: the relation at 150 mm stays below 15 and governs.
TEST(LiqSandCurve, SiFirstLayerThe150mmCapGoverns) {
  const LiqSandCurve cv = liqsand_curve(false, 1.0, 0.4);
  EXPECT_NEAR(cv.Pd / 2.10893, 1.0, 1e-5);
  EXPECT_NEAR(cv.pa / 9.91262, 1.0, 1e-5);
  EXPECT_LT(cv.pa, cv.pb);
  EXPECT_NEAR(cv.pmax / 20.9050, 1.0, 1e-5);
  EXPECT_NEAR(cv.ymax(), 0.15, 1e-12);
  EXPECT_NEAR(cv.p(0.05) / 1.98078, 1.0, 1e-5);
  EXPECT_NEAR(cv.p(0.15), cv.pmax, 1e-9);
  EXPECT_EQ(cv.p(2.0), cv.pmax);
  EXPECT_EQ(cv.p(0.0), 0.0);
}

// US customary units, z = 100 in, b = 24 in: zd = 2.54 m, bm = 0.6096 m, p in lb/in.
TEST(LiqSandCurve, UsCustomaryFirstLayer) {
  const double zd = liqsand_zd(true, true, 100.0, 0.0);
  EXPECT_NEAR(zd, 2.54, 1e-7);
  const LiqSandCurve cv = liqsand_curve(true, zd, 24.0);
  EXPECT_NEAR(cv.bm, 0.6096, 1e-7);
  EXPECT_NEAR(cv.Pd / 3.71423, 1.0, 1e-5);
  EXPECT_NEAR(cv.pmax / 318.364, 1.0, 1e-5);
  EXPECT_NEAR(cv.p(1.0) / 23.5110, 1.0, 1e-5);
  // the same node in SI units gives the same curve in kN/m
  const LiqSandCurve si = liqsand_curve(false, 2.54, 0.6096);
  EXPECT_NEAR(cv.p(1.0) / sp(5.7143), si.p(0.0254), 1e-5);
}

TEST(LiqSandCurve, LowerLayerUsesTheEffectiveStress) {
  // gamma' = 10 kN/m3: zd equals the true depth
  EXPECT_EQ(liqsand_zd(false, false, 4.5, 10.0), 4.5);
  EXPECT_EQ(liqsand_zd(false, false, 4.5, 8.0), 3.6);
  // US: gamma' in lb/in3 times z in inches is psi; 0.6894 turns it into kPa / 10
  EXPECT_NEAR(liqsand_zd(true, false, 120.0, 0.04), sp(0.6894) * 4.8, 1e-12);
}

TEST(LiqSandCurve, DiameterFactor) {
  EXPECT_NEAR(liqsand_curve(false, 2.0, 0.15).Pd, 0.5, 1e-7);  // bm / 0.3 below 0.3 m
  // 0.3 acts as 0.30000001192092896: a width of 0.3 (as a double) is still narrow, and the
  // logarithmic form begins at the widened value, where it gives about 1.013
  EXPECT_NEAR(liqsand_curve(false, 2.0, 0.3).Pd, 1.0, 1e-7);
  EXPECT_NEAR(liqsand_curve(false, 2.0, sp(0.3)).Pd, 3.81 * std::log(0.3) + 5.6, 1e-6);
  EXPECT_NEAR(liqsand_curve(false, 2.0, sp(0.3)).Pd, 1.013, 1e-3);
  EXPECT_NEAR(liqsand_curve(true, 2.0, 6.0).Pd, 6.0 * 0.0254 / 0.3, 1e-7);
}

// At depth the 15 kN/m cap governs; the ladder runs from 0.0001 to 1.1 times the
// deflection at which it is reached.
TEST(LiqSandCurve, LadderFractionsOfYmax) {
  const double f[17] = {0.0001, 0.02, 0.04, 0.08, 0.1, 0.15, 0.2, 0.25, 0.3,
                        0.4,    0.5,  0.6,  0.7,  0.8, 0.9,  1.0, 1.1};
  const LiqSandCurve si = liqsand_curve(false, 2.0, 0.6);
  const LiqSandCurve us = liqsand_curve(true, 2.0, 24.0);
  for (int k = 1; k <= 17; ++k) {
    EXPECT_NEAR(si.ladder(k) / (f[k - 1] * si.ymax()), 1.0, 1e-7) << k;
    EXPECT_NEAR(us.ladder(k) / (f[k - 1] * us.ymax() * 1000.0 / 25.4), 1.0, 1e-7) << k;
  }
  EXPECT_NEAR(si.p(si.ladder(16)), si.pmax, 1e-9);
  EXPECT_NEAR(us.p(us.ladder(16)), us.pmax, 1e-7);
}

// ---------------------------------------------------------------------------------------
// Through the frame (SI units).

class LiqSand : public pytest::PyFixture {
 protected:
  void si() {
    ctx.run.numconst.unitsys = 2;
    report::UNITLABELS(ctx, -1, 0);
  }
};

// Without soil movement the curve is read at |DEFL| / PFACTY1 and the secant modulus is
// P / y / PFACTY1 = p PFACTP1 / |DEFL|; y = 0 gives 0; no 1e-14 rule.
TEST_F(LiqSand, DeflectionAndSecantRules) {
  si();
  pile(20, 0.5, 0.6);
  soil({{0.0, 12.0, 11, 0.0, 8.0}});
  auto& A = ctx.run.arrays;
  A.PFACTP1(1) = 0.8;
  A.PFACTY1(1) = 2.0;
  DEFL[5] = 0.1;     // x = 2 m: read at 0.05 m
  DEFL[6] = -0.04;
  DEFL[7] = 0.0;
  DEFL[8] = 1e-16;   // no tolerance: the curve itself
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const LiqSandCurve c5 = liqsand_curve(false, 2.0, 0.6);
  EXPECT_NEAR(c5.p(0.05), 8.3200781, 1e-7);
  EXPECT_DOUBLE_EQ(PREAC[5], -0.8 * c5.p(0.05));
  EXPECT_DOUBLE_EQ(ESEC[5], 0.8 * c5.p(0.05) / 0.05 / 2.0);
  const LiqSandCurve c6 = liqsand_curve(false, 2.5, 0.6);
  EXPECT_DOUBLE_EQ(PREAC[6], 0.8 * c6.p(0.02));
  EXPECT_DOUBLE_EQ(ESEC[6], 0.8 * c6.p(0.02) / 0.02 / 2.0);
  EXPECT_EQ(ESEC[7], 0.0);
  EXPECT_EQ(PREAC[7], 0.0);
  const LiqSandCurve c8 = liqsand_curve(false, 3.5, 0.6);
  ASSERT_GT(c8.p(5e-17), 0.0);
  EXPECT_DOUBLE_EQ(ESEC[8], 0.8 * c8.p(5e-17) / 5e-17 / 2.0);
}

// With soil movement the deflection is |DEFL - smv| and not divided.
TEST_F(LiqSand, SoilMovementIsNotScaled) {
  si();
  pile(20, 0.5, 0.6);
  soil({{0.0, 12.0, 11, 0.0, 8.0}});
  ctx.run.arrays.PFACTY1(1) = 2.0;
  ctx.run.arrays.PILESMVFLG(1) = 1;
  DEFL[5] = 0.1;
  SMOV1[5] = 0.03;
  SMOV2[5] = 0.04;  // smv = 0.05
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const LiqSandCurve c5 = liqsand_curve(false, 2.0, 0.6);
  EXPECT_DOUBLE_EQ(PREAC[5], -c5.p(0.05));
  EXPECT_DOUBLE_EQ(ESEC[5], c5.p(0.05) / 0.05 / 2.0);
  EXPECT_DOUBLE_EQ(FSMOV[5], ESEC[5] * 0.05);
}

// A lower layer with gamma' = 10 kN/m3 over the whole profile: zd is the true depth,
// and no equivalent depth is formed.
TEST_F(LiqSand, LowerLayerAtTrueDepth) {
  si();
  pile(20, 0.5, 0.6);
  soil({{0.0, 3.0, 1, 20.0, 10.0}, {3.0, 12.0, 11, 0.0, 10.0}});
  ctx.run.anlctl.ctl(16) = 1;
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.03;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  for (int j = 8; j <= 21; ++j) {
    const double z = 0.5 * (j - 1);
    EXPECT_NEAR(PREAC[j] / -liqsand_curve(false, z, 0.6).p(0.03), 1.0, 1e-12) << j;
  }
  EXPECT_EQ(ctx.run.arrays.LAYEQD2(1, 2), 0.0);
}

// Layer sum: 0.5 d1 (pmax of the node before + pmax) after the layer's first node (the
// first node, on the ground line, has no soil and leaves the previous pmax at 0), and
// (bottom - x) pmax at the last node.
TEST_F(LiqSand, LayerSumOfItsOwn) {
  si();
  pile(20, 0.5, 0.6);
  soil({{0.0, 12.0, 11, 0.0, 8.0}});
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  double sum = 0.0, prev = 0.0;
  for (int j = 2; j <= 21; ++j) {
    const double pmax = liqsand_curve(false, 0.5 * (j - 1), 0.6).pmax;
    sum += 0.5 * 0.5 * (prev + pmax);
    prev = pmax;
  }
  sum += 2.0 * prev;
  EXPECT_NEAR(ctx.run.arrays.LAYEQD1(1, 1) / sum, 1.0, 1e-13);
}

// The embedded-cap pass applies: node 1 takes the cap width and its resistance is stored.
TEST_F(LiqSand, TakesPartInTheCapPass) {
  si();
  pile(20, 0.5, 0.6, 0.0, -1.0);  // ground line 1 m above the head
  soil({{-1.0, 12.0, 11, 0.0, 8.0}});
  ctx.run.anlctl.ctl(3) = 1;
  ctx.tables.capanl.capwid = 3.0;
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.02;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(ctx.run.arrays.PILEGRDX1(1), liqsand_curve(false, 1.0, 3.0).p(0.02));
  EXPECT_DOUBLE_EQ(PREAC[1], -liqsand_curve(false, 1.0, 0.6).p(0.02));  // pass 2: the pile
}

TEST_F(LiqSand, CohesionBeyondItsCurveStops) {
  si();
  pile(20, 0.5, 0.6);
  soil({{0.0, 8.0, 11, 0.0, 8.0}});  // the pile reaches 10 m
  for (int j = 1; j <= 21; ++j) {
    DEFL[j] = 0.02;
    ESEC[j] = -1.0;
  }
  auto& A = ctx.run.arrays;
  A.LAYNODE1(1, 1) = 21;
  int status = 0;
  run(status);
  EXPECT_EQ(status, kStatusBeyondCohesion);
  EXPECT_GT(ESEC[17], 0.0);    // x = 8 m
  EXPECT_EQ(ESEC[18], -1.0);  // x = 8.5 m: beyond
}

// ---------------------------------------------------------------------------------------
// Report mode, byte for byte.

TEST_F(LiqSand, ReportHeaderAndRowsSi) {
  si();
  pile(20, 0.3, 0.6);
  soil({{0.0, 20.0, 11, 0.0, 8.0}});
  auto& A = ctx.run.arrays;
  A.NODEDEPTH(1, 1) = A.NODEXP(1, 1) = 2.0;
  A.NODEDEPTH(1, 2) = A.NODEXP(1, 2) = 2.3;
  A.LAYNODE2(1, 1) = A.LAYNODE1(1, 1) = 1;
  ctx.state.pyreport.curveout = 1;
  ctx.state.pyreport.pyprint = 1;
  auto& rq = edit_input(ctx).pyrequests;
  rq.nreq = 1;
  ctx.state.pyreport.current = 1;
  ctx.state.pyreport.npts = 2;
  rq.req(1).npts = 2;
  rq.req(1).defl(1) = 0.05;
  rq.req(1).defl(2) = 0.0;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const std::string expect = std::string("\n") +
                             "         Depth below ground surface       =        2.000  M\n"
                             "         Diameter                         =      600.000 MM\n"
                             "         Gamma Avg                        =      8.00000  KN/ M**3\n"
                             "         Pu                               =       54.806  KN/ M\n"
                             "                                   y,  M            p,  KN/ M\n"
                             "                              ------------       -------------\n" +
                             spaces(27) + spaces(5) + "0.0500000" + spaces(13) + "8.32008 \n" + spaces(27) +
                             spaces(7) + "0.00000" + spaces(13) + "0.00000 \n";
  EXPECT_EQ(contents(pytest::kEcho), expect);
  const auto plot = soiltest::lines_of(contents(pytest::kPlot));
  ASSERT_EQ(plot.size(), 3u);
  EXPECT_DOUBLE_EQ(std::stod(plot[0]), 2.0);
  EXPECT_EQ(plot[1], "             5.00000000E-02       8.3200781    ");
}

TEST_F(LiqSand, ReportHeaderUsCustomaryAndLadder) {
  pile(20, 12.0, 24.0);
  soil({{0.0, 480.0, 11, 0.0, 0.05}});
  auto& A = ctx.run.arrays;
  A.NODEDEPTH(1, 1) = A.NODEXP(1, 1) = 100.0;
  A.NODEDEPTH(1, 2) = A.NODEXP(1, 2) = 112.0;
  A.LAYNODE2(1, 1) = A.LAYNODE1(1, 1) = 1;
  ctx.state.pyreport.curveout = 1;
  ctx.state.pyreport.pyprint = 1;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const auto lines = soiltest::lines_of(contents(pytest::kEcho));
  ASSERT_EQ(lines.size(), 7u + 17u);
  EXPECT_EQ(lines[1], "         Depth below ground surface       =        8.333 FT");
  EXPECT_EQ(lines[2], "         Diameter                         =       24.000 IN");
  EXPECT_EQ(lines[3], "         Gamma Avg                        =     86.40000 LBS/FT**3");
  EXPECT_EQ(lines[4], "         Pu                               =      318.364 LBS/IN");
  EXPECT_EQ(lines[5], spaces(35) + "y, IN            p, LBS/IN");
  // the last ladder point: 1.1 ymax in inches, at pmax
  const LiqSandCurve cv = liqsand_curve(true, liqsand_zd(true, true, 100.0, 0.0), 24.0);
  const double y17 = 1.1 * cv.ymax() * 1000.0 / 25.4;
  EXPECT_NEAR(cv.ladder(17) / y17, 1.0, 1e-7);
  const auto plot = soiltest::lines_of(contents(pytest::kPlot));
  ASSERT_EQ(plot.size(), 18u);
  EXPECT_EQ(plot[17].substr(0, 7), spaces(7));
  EXPECT_NEAR(std::stod(plot[17].substr(7, 20)) / y17, 1.0, 1e-7);
  EXPECT_NEAR(std::stod(plot[17].substr(27, 20)), cv.pmax, 1e-5);
}

// Curve-file mode: the curve kind, and no report lines.
TEST_F(LiqSand, CurveFileKind) {
  si();
  pile(20, 0.3, 0.6);
  soil({{0.0, 20.0, 11, 0.0, 8.0}});
  auto& A = ctx.run.arrays;
  A.NODEDEPTH(1, 1) = A.NODEXP(1, 1) = 2.0;
  A.NODEDEPTH(1, 2) = A.NODEXP(1, 2) = 2.3;
  A.LAYNODE2(1, 1) = A.LAYNODE1(1, 1) = 1;
  ctx.state.pyreport.curveout = 1;
  ctx.state.pyreport.pyprint = 1;
  ctx.state.curvepoint.flag = 1;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ctx.state.curvepoint.ptkind, 11);
  EXPECT_EQ(ctx.state.curvepoint.ptdepth, 2.0);
  const LiqSandCurve cv = liqsand_curve(false, 2.0, 0.6);
  EXPECT_EQ(ctx.state.curvepoint.ptdefl(17), cv.ladder(17));
  EXPECT_EQ(ctx.state.curvepoint.ptres(17), cv.pmax);
  EXPECT_EQ(contents(pytest::kEcho), "");
}

}  // namespace pyliqsand_test
}  // namespace trelk::soil
