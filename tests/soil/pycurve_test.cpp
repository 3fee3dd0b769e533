// The p-y curve frame: node outputs against the soft-clay method by hand, the status
// rule, the ground line, equivalent depths of layered soil, multipliers by depth, soil
// movement, the embedded-cap pass and curve-file mode.
#include "soil/pycurve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/status.hpp"
#include "io/single_precision.hpp"
#include "py_fixture.hpp"
#include "soil/pysoftclay.hpp"
#include "soil/soilprops.hpp"
#include "run/inputedit.hpp"

namespace {

using pytest::PyFixture;
using pytest::SoilLayer;
using namespace trelk::soil;

// Soft clay by hand (c = 5, gamma' = 0.0347, b = 24, e50 = 0.01, J = 0.5): ultimate
// resistance at depth z and the static / cyclic curve.
double pu_hand(double z) {
  const double np = 3.0 + 0.0347 * z / 5.0 + 0.5 * z / 24.0;
  return std::min(np, 9.0) * 5.0 * 24.0;
}
double p_static_hand(double z, double y) {
  const double pu = pu_hand(z);
  return y <= 4.8 ? 0.5 * pu * std::cbrt(y / 0.6) : pu;
}
double p_cyclic_hand(double z, double y) {
  const double pu = pu_hand(z);
  const double xr = 720.0 / (0.0347 * 24.0 + 2.5);
  if (y <= 1.8) return 0.5 * pu * std::cbrt(y / 0.6);
  if (z >= xr) return 0.72 * pu;
  const double pr = 0.72 * pu * z / xr;
  if (y > 9.0) return pr;
  return 0.72 * pu + (y - 1.8) * (pr - 0.72 * pu) / 7.2;
}

class Frame : public PyFixture {
 protected:
  // Pile of 20 increments of 12 in, soft clay from the ground line at the head down.
  void reference(int code = 1) {
    pile(20, 12.0);
    soil({{0.0, 480.0, code}});
  }
};

TEST_F(Frame, ReferenceNodeMatchesTheMethodByHand) {
  for (int lk : {1, 0}) {
    reference();
    ctx.run.anlctl.loadkind = lk;
    for (int j = 1; j <= 21; ++j) DEFL[j] = 0.05 * j;
    DEFL[11] = 0.6;  // node 11 stands 120 in below the ground line: y = y50
    int status = 0;
    run(status);
    ASSERT_EQ(status, 0);
    // pu = 759.94 lb/in, y50 = 0.6 in, p(y50) = 379.97 lb/in, static and cyclic
    EXPECT_NEAR(ESEC[11] * 0.6, 379.97, 0.005);
    EXPECT_NEAR(PREAC[11], -379.97, 0.005);
    for (int j = 2; j <= 21; ++j) {
      const double z = 12.0 * (j - 1), y = DEFL[j];
      const double p = lk == 1 ? p_static_hand(z, y) : p_cyclic_hand(z, y);
      EXPECT_NEAR(ESEC[j] * y, p, 1e-4 * p) << "lk " << lk << " node " << j;
      EXPECT_NEAR(PREAC[j], -p, 1e-4 * p);
    }
  }
}

TEST_F(Frame, CyclicDecayBranchByHand) {
  reference();
  ctx.run.anlctl.loadkind = 0;
  DEFL[11] = 3.6;  // 6 y50 at 120 in, above xr = 216.03 in
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  // 0.72 pu + (3.6 - 1.8)(pr - 0.72 pu) / 7.2 with pr = 0.72 pu 120 / xr = 303.93
  EXPECT_NEAR(ESEC[11] * 3.6, 486.347, 0.01);
  EXPECT_NEAR(PREAC[11], -486.347, 0.01);
}

TEST_F(Frame, NoSoilAboveTheGroundLine) {
  pile(20, 12.0, 24.0, 0.0, 36.0);  // ground line 36 in below the head
  soil({{0.0, 480.0, 1}});
  for (int j = 1; j <= 21; ++j) {
    DEFL[j] = 0.3;
    ESEC[j] = 99.0;
  }
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(ESEC[j], 0.0) << j;  // x = 0, 12, 24 < 36
  for (int j = 5; j <= 21; ++j) {
    const double z = 12.0 * (j - 1) - 36.0;
    EXPECT_NEAR(ESEC[j] * 0.3, p_static_hand(z, 0.3), 1e-4) << j;
  }
  // afterwards PILEGRDX is the depth of the ground line below the head node
  EXPECT_EQ(ctx.run.arrays.PILEGRDX(1), 36.0);
}

TEST_F(Frame, ZeroDeflectionUsesTheSmallDeflectionModulus) {
  reference();
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const SoftClayCurve cv = softclay_curve(1, 1, 5.0, 0.0347, 0.01, 0.5, 0.0, 24.0, 120.0);
  EXPECT_DOUBLE_EQ(ESEC[11], cv.Kmax);
  EXPECT_EQ(PREAC[11], 0.0);
}

TEST_F(Frame, OtherCodesAreBuiltAsSoftClay) {
  reference(1);
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.1 * j;
  int status = 0;
  run(status);
  const std::vector<double> ref(ESEC);
  for (int code : {0, 15, -3}) {
    reference(code);
    for (int j = 1; j <= 21; ++j) DEFL[j] = 0.1 * j;
    run(status);
    ASSERT_EQ(status, 0);
    for (int j = 1; j <= 21; ++j) EXPECT_EQ(ESEC[j], ref[j]) << code;
  }
}

// Four layers; the soil curves end with layer 1, so every node below it fails its
// cohesion lookup (status 23).
TEST_F(Frame, BuilderStatusStillVisitsEveryLayerAndSkipsTheGroundLinePass) {
  pile(20, 12.0, 24.0, 0.0, 30.0);
  soil({{0.0, 60.0, 1}, {60.0, 120.0, 1}, {120.0, 180.0, 13}, {180.0, 480.0, 14}});
  ctx.tables.soilcurves.SCNPTS = ctx.tables.soilcurves.SCWNPTS = 2;
  for (int L = 1; L <= 4; ++L) ctx.run.arrays.LAYEQD1(1, L) = 777.0;
  for (int j = 1; j <= 21; ++j) {
    DEFL[j] = 0.3;
    ESEC[j] = 99.0;
  }
  int status = 0;
  run(status);
  EXPECT_EQ(status, trelk::soil::kStatusBeyondCohesion);
  // layers 3 and 4 were visited: their builders started (sum reset) and returned at once
  EXPECT_EQ(ctx.run.arrays.LAYEQD1(1, 3), 0.0);
  EXPECT_EQ(ctx.run.arrays.LAYEQD1(1, 4), 0.0);
  // the ground-line pass did not run: nodes above the ground line keep their value
  EXPECT_EQ(ESEC[1], 99.0);
  EXPECT_EQ(ESEC[3], 99.0);
  // layer 1 (nodes 1 to 6) was built, layer 2 stopped at its first node
  EXPECT_NEAR(ESEC[5] * 0.3, p_static_hand(18.0, 0.3), 1e-4);
  EXPECT_NEAR(ESEC[6] * 0.3, p_static_hand(30.0, 0.3), 1e-4);
  EXPECT_EQ(ESEC[7], 99.0);
  EXPECT_EQ(ESEC[12], 99.0);
}

// Two identical soft-clay layers with the layered-soil method on: the equivalent depth of
// the lower layer's top tends to its true depth, 120 in, as the node spacing h shrinks.
// The layer sum is a node-slice sum (each node stands for the slice above it), which for
// a resistance linear in depth exceeds the integral by h (pu(120) - pu(0)) / 2, so the
// equivalent depth lies below the true depth by less than h / 2.
TEST_F(Frame, EquivalentDepthOfIdenticalLayersTendsToTrueDepth) {
  for (int lk : {1, 0}) {
    double prev_err = 1e9;
    for (double h : {12.0, 6.0, 3.0, 1.5, 0.75}) {
      const int n = static_cast<int>(144.0 / h + 0.5);
      pile(n, h);
      soil({{0.0, 120.0, 1}, {120.0, 480.0, 1}});
      ctx.run.anlctl.ctl(16) = 1;
      ctx.run.anlctl.loadkind = lk;
      for (int j = 1; j <= n + 1; ++j) DEFL[j] = 0.2;
      int status = 0;
      run(status);
      ASSERT_EQ(status, 0);
      // the layer sum of layer 1 against the closed form
      const double integral = 3.0 * 5 * 24 * 120 + (0.25 * 5 + 0.5 * 0.0347 * 24) * 120 * 120;
      const double f = lk == 1 ? 1.0 : 0.72;
      const double expect_sum = f * (integral + h * (pu_hand(120.0) - pu_hand(0.0)) / 2.0);
      EXPECT_NEAR(ctx.run.arrays.LAYEQD1(1, 1), expect_sum, 1e-6 * expect_sum) << h;
      const double zeq = ctx.run.arrays.LAYEQD2(1, 2);
      const double err = zeq - 120.0;
      EXPECT_GT(err, 0.0) << h;
      EXPECT_LT(err, h / 2.0) << h;
      EXPECT_LT(err, prev_err) << h;
      prev_err = err;
    }
  }
}

TEST_F(Frame, EquivalentDepthIsTrueDepthWithoutTheMethodAndKeptOnceSet) {
  pile(12, 12.0);
  soil({{0.0, 60.0, 1}, {60.0, 480.0, 1}});
  for (int j = 1; j <= 13; ++j) DEFL[j] = 0.2;
  int status = 0;
  run(status);  // control value 16 = 0: true depth
  EXPECT_EQ(ctx.run.arrays.LAYEQD2(1, 2), 60.0);

  // control value 17 = 1 and the same code above: true depth as well
  pile(12, 12.0);
  soil({{0.0, 60.0, 13, 5.0, 0.0347, 0.01, 0.5}, {60.0, 480.0, 13, 5.0, 0.0347, 0.01, 0.5}});
  ctx.run.arrays.LAYEQD2(1, 2) = 0.0;
  ctx.run.anlctl.ctl(16) = 1;
  ctx.run.anlctl.ctl(17) = 1;
  run(status);
  EXPECT_EQ(ctx.run.arrays.LAYEQD2(1, 2), 60.0);

  // a stronger upper layer: the equivalent depth lies deeper; later calls keep it
  pile(12, 12.0);
  soil({{0.0, 60.0, 1, 20.0}, {60.0, 480.0, 13, 5.0, 0.0347, 0.01, 0.5}});
  for (int j = 1; j <= 13; ++j) DEFL[j] = 0.2;
  ctx.run.arrays.LAYEQD2(1, 2) = 0.0;
  run(status);
  ASSERT_EQ(status, 0);
  const double zeq = ctx.run.arrays.LAYEQD2(1, 2);
  // F = sum over nodes 2..6 of 12 pu(z), with c = 20 except at node 6 on the boundary,
  // where the cohesion lookup gives the lower layer's 5; zeq is the root of
  // 360 z + (0.5*0.0347*24 + 0.5*0.5*5) z^2 = F (J = 0.5 in the lower layer)
  double F = 0.0;
  for (int j = 2; j <= 6; ++j) {
    const double z = 12.0 * (j - 1), c = j < 6 ? 20.0 : 5.0;
    F += 12.0 * std::min(3.0 + 0.0347 * z / c + 0.5 * z / 24.0, 9.0) * c * 24.0;
  }
  const double a = 0.5 * 0.0347 * 24 + 0.5 * 0.5 * 5, bq = 360.0;
  EXPECT_NEAR(zeq, (-bq + std::sqrt(bq * bq + 4 * a * F)) / (2 * a), 1e-6);
  EXPECT_GT(zeq, 60.0);
  // node 7 (x = 72, 12 in into layer 2) is built at zeq + 12
  const SoftClayCurve cv = softclay_curve(13, 1, 5.0, 0.0347, 0.01, 0.5, 0.0, 24.0, zeq + 12.0);
  EXPECT_NEAR(ESEC[7] * 0.2, cv.p(0.2), 1e-9);
  ctx.tables.soilcurves.SCCOHES(1) = ctx.tables.soilcurves.SCCOHES(2) = 40.0;
  run(status);
  EXPECT_EQ(ctx.run.arrays.LAYEQD2(1, 2), zeq);
}

TEST(EqDepth, ClayBranchesByHand) {
  // code 1: xr = 6cb / (0.5c + gamma b); below xr the flow resistance 9cb
  const double c = 5.0, b = 24.0, g = 0.0347;
  const double xr = 720.0 / (2.5 + g * b);
  const double Fxr = 360.0 * xr + (1.25 + 0.5 * g * b) * xr * xr;
  EXPECT_NEAR(eqdepth_clay(Fxr + 1080.0 * 10.0, b, c, g, 1), xr + 10.0, 1e-9);
  EXPECT_NEAR(eqdepth_clay(Fxr, b, c, g, 1), xr, 1e-9);
  EXPECT_NEAR(eqdepth_clay(0.0, b, c, g, 1), 0.0, 1e-12);
  // cyclic: the whole resistance carries 0.72, so the equivalent depth of a cyclic sum of
  // the same soil is the true depth, on both sides of xr, and continuous at xr
  for (double z : {50.0, xr - 1e-7, xr, xr + 1e-7, 300.0}) {
    const double F = z <= xr ? 360.0 * z + (1.25 + 0.5 * g * b) * z * z : Fxr + 1080.0 * (z - xr);
    EXPECT_NEAR(eqdepth_clay(trelk::sp(0.72) * F, b, c, g, 0), z, 1e-6) << z;
    EXPECT_NEAR(eqdepth_clay(F, b, c, g, 1), z, 1e-6) << z;
  }
  // codes 13/14 with J = 0.5 are code 1
  EXPECT_NEAR(eqdepth_clayj(5000.0, b, c, g, 0.5, 1), eqdepth_clay(5000.0, b, c, g, 1), 1e-9);
  // stiff clay: xr = (9c - 3ca) b / (0.5c + gamma b), no cyclic factor
  const double xs = (45.0 - 3.0 * 4.0) * b / (2.5 + g * b);
  const double Fs = 360.0 * xs + (1.25 + 0.5 * g * b) * xs * xs;
  EXPECT_NEAR(eqdepth_stiffclay(Fs + 1080.0, b, c, 4.0, g), xs + 1.0, 1e-9);
  // no strength: no finite depth (the frame then takes the true depth)
  const double z0 = eqdepth_clay(100.0, b, 0.0, 0.0, 1);
  EXPECT_FALSE(std::isfinite(z0) && z0 >= 0.0);
}

TEST_F(Frame, EquivalentDepthOfALayerWithoutStrengthIsItsTrueDepth) {
  pile(12, 12.0);
  soil({{0.0, 60.0, 1}, {60.0, 480.0, 1, 0.0, 0.0}});
  ctx.run.anlctl.ctl(16) = 1;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ctx.run.arrays.LAYEQD2(1, 2), 60.0);
  for (int j = 7; j <= 13; ++j) EXPECT_EQ(PREAC[j], 0.0);
}

struct PmCase {
  int set;
  double depth, p, y;
};

TEST_F(PyFixture, PmultDepthOutsideASetAndInside) {
  edit_input(ctx).redfactors.nsets = 1;
  edit_input(ctx).redfactors.set.resize(1);
  auto& s = edit_input(ctx).redfactors.set(1);
  s.npts = 3;
  const double rows[3][3] = {{12.0, 0.5, 2.0}, {24.0, 0.7, 1.5}, {48.0, 0.9, 1.2}};
  for (int k = 1; k <= 3; ++k) {
    s.depth(k) = rows[k - 1][0];
    s.pfac(k) = rows[k - 1][1];
    s.yfac(k) = rows[k - 1][2];
  }
  const PmCase cases[] = {
      {0, 18.0, 1.0, 1.0},  {1, 6.0, 1.0, 1.0},   {1, 60.0, 1.0, 1.0}, {1, 12.0, 0.5, 2.0},
      {1, 48.0, 0.9, 1.2},  {1, 18.0, 0.6, 1.75}, {1, 24.0, 0.7, 1.5}, {1, 36.0, 0.8, 1.35},
      {2, 18.0, 1.0, 1.0},  {-1, 18.0, 1.0, 1.0},
  };
  for (const auto& c : cases) {
    ctx.run.arrays.PILERFLSET(1) = c.set;
    int set = -99;
    double pf = 0, yf = 0;
    PMULTDEPTH(ctx, 1, set, c.depth, pf, yf);
    EXPECT_EQ(set, c.set);
    EXPECT_NEAR(pf, c.p, 1e-12) << c.set << " " << c.depth;
    EXPECT_NEAR(yf, c.y, 1e-12) << c.set << " " << c.depth;
  }
}

TEST_F(Frame, GroupAndDepthMultipliers) {
  reference();
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.3;
  int status = 0;
  run(status);
  const std::vector<double> e0(ESEC), r0(PREAC);

  ctx.run.arrays.PFACTP1(1) = 0.8;
  ctx.run.arrays.PFACTY1(1) = 1.25;
  ctx.run.anlctl.ctl(21) = 1;
  edit_input(ctx).redfactors.nsets = 1;
  edit_input(ctx).redfactors.set.resize(1);
  auto& s = edit_input(ctx).redfactors.set(1);
  s.npts = 2;
  s.depth(1) = 0.0;
  s.depth(2) = 1000.0;
  s.pfac(1) = s.pfac(2) = 0.5;
  s.yfac(1) = s.yfac(2) = 2.0;
  ctx.run.arrays.PILERFLSET(1) = 1;
  run(status);
  ASSERT_EQ(status, 0);
  for (int j = 2; j <= 21; ++j) {
    EXPECT_NEAR(ESEC[j], e0[j] * 0.8 / 1.25 * 0.5 / 2.0, 1e-9 * e0[j]);
    EXPECT_NEAR(PREAC[j], r0[j] * 0.8 * 0.5, 1e-9 * std::fabs(r0[j]));
  }
}

TEST_F(Frame, SoilMovementOffsetsTheDeflection) {
  reference();
  edit_input(ctx).pileglobals.nsmv = 2;
  for (int j = 1; j <= 21; ++j) {
    SMOV1[j] = 0.3;
    SMOV2[j] = 0.4;  // resultant 0.5
    DEFL[j] = (j % 2) ? 1.1 : 0.2;
  }
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  for (int j = 2; j <= 21; ++j) {
    const double z = 12.0 * (j - 1);
    const double y = (j % 2) ? 0.6 : 0.3;
    const double p = p_static_hand(z, y);
    EXPECT_NEAR(ESEC[j] * y, p, 1e-4 * p);
    EXPECT_NEAR(FSMOV[j], ESEC[j] * 0.5, 1e-12 * FSMOV[j]);
    EXPECT_NEAR(PREAC[j], (j % 2) ? -p : p, 1e-4 * p);  // moving ahead of the soil or behind it
  }
  // the per-pile switch alone also applies the movement
  edit_input(ctx).pileglobals.nsmv = 0;
  ctx.run.arrays.PILESMVFLG(1) = 1;
  run(status);
  EXPECT_NEAR(ESEC[11] * 0.6, 379.97, 0.005);
  EXPECT_NEAR(FSMOV[11], ESEC[11] * 0.5, 1e-9);
}

TEST_F(Frame, EmbeddedCapPassStoresTheResistanceAtCapLevel) {
  // head 36 in below the ground line; cap 120 in wide
  pile(20, 12.0, 24.0, 36.0, -36.0);
  soil({{0.0, 480.0, 1}});
  ctx.run.anlctl.ctl(3) = 1;
  ctx.tables.capanl.capwid = 120.0;
  edit_input(ctx).caprec.capthkx = 36.0;
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.5;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  // pass 1: node 1 at the cap width; pass 2 rebuilt node 1 at the pile width
  const SoftClayCurve cap = softclay_curve(1, 1, 5.0, 0.0347, 0.01, 0.5, 0.0, 120.0, 36.0);
  const SoftClayCurve pil = softclay_curve(1, 1, 5.0, 0.0347, 0.01, 0.5, 0.0, 24.0, 36.0);
  EXPECT_DOUBLE_EQ(ctx.run.arrays.PILEGRDX1(1), cap.p(0.5));
  EXPECT_DOUBLE_EQ(ESEC[1], pil.p(0.5) / 0.5);
  EXPECT_EQ(ctx.run.arrays.PILEGRDX(1), -36.0);
}

TEST_F(Frame, CurveFileModeStoresTheLadder) {
  // node 1 placed at 120 in below the ground line, as the curve-file writer does
  pile(20, 12.0);
  soil({{0.0, 480.0, 14, 5.0, 0.0347, 0.01, 0.5, 0.0}});
  auto& A = ctx.run.arrays;
  A.NODEDEPTH(1, 1) = A.NODEXP(1, 1) = 120.0;
  A.NODEDEPTH(1, 2) = A.NODEXP(1, 2) = 132.0;
  A.LAYNODE2(1, 1) = A.LAYNODE1(1, 1) = 1;
  ctx.state.pyreport.curveout = 1;
  ctx.state.pyreport.pyprint = 1;
  ctx.state.curvepoint.flag = 1;
  ctx.state.pyreport.npts = 0;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ctx.state.curvepoint.ptkind, 1);
  EXPECT_EQ(ctx.state.curvepoint.ptinsoil, 1);
  EXPECT_EQ(ctx.state.curvepoint.ptdepth, 120.0);
  // code 14 with k from the default table (c = 5 psi, static): 250 lb/in3, Ki = 30000
  const SoftClayCurve cv = softclay_curve(14, 1, 5.0, 0.0347, 0.01, 0.5, 250.0, 24.0, 120.0);
  const double frac[17] = {0, 0.00025, 0.0025, 0.0075, 0.02, 0.04, 0.06, 0.10, 0.15,
                           0.225, 0.30, 0.40, 0.50, 0.65, 0.80, 1.0, 1.2};
  for (int k = 1; k <= 17; ++k) {
    const double y = frac[k - 1] * 4.8;
    EXPECT_NEAR(ctx.state.curvepoint.ptdefl(k), y, 1e-7 * (1.0 + y)) << k;
    EXPECT_NEAR(ctx.state.curvepoint.ptres(k), std::min(cv.p(y), 30000.0 * y), 1e-3) << k;
  }
  EXPECT_NEAR(ctx.state.curvepoint.ptres(17), 759.936, 1e-3);
  EXPECT_TRUE(contents(pytest::kEcho).empty());

  // a node above the ground line is recorded as not in soil
  A.NODEDEPTH(1, 1) = A.NODEXP(1, 1) = -12.0;
  A.NODEDEPTH(1, 2) = A.NODEXP(1, 2) = 0.0;
  ctx.state.curvepoint.ptres(1) = -5.0;
  run(status);
  EXPECT_EQ(ctx.state.curvepoint.ptinsoil, 0);
  EXPECT_EQ(ctx.state.curvepoint.ptdepth, -12.0);
  EXPECT_EQ(ctx.state.curvepoint.ptres(1), -5.0);
}

TEST_F(Frame, LayerHoldingOnlyTheTipTakesTheSpacingAboveIt) {
  pile(20, 12.0);
  soil({{0.0, 228.0, 1}, {228.0, 480.0, 1}});
  ASSERT_EQ(ctx.run.arrays.LAYNODE2(1, 2), 21);
  ctx.run.arrays.NODEDEPTH(1, 22) = 9999.0;  // no node: never read
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.2;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(ctx.run.arrays.LAYEQD1(1, 2), 12.0 * 1080.0, 1e-6);  // slice 12 in at pu = 9 c b
}

// The API sand model leaves the PI word exact; only the serial report writers see it set
// (inside the parallel pile loops the word already holds that value and is not written).
TEST_F(Frame, PiWordIsWrittenOnlyInReportMode) {
  pile(20, 12.0);
  soil({{0.0, 480.0, 8}});
  ctx.run.numconst.pi = 3.1415927410125732;
  int status = 0;
  run(status);
  EXPECT_EQ(ctx.run.numconst.pi, 3.1415927410125732);
  ctx.state.pyreport.curveout = 1;
  ctx.state.pyreport.pyprint = 1;
  ctx.state.curvepoint.flag = 1;
  ctx.run.arrays.LAYNODE2(1, 1) = ctx.run.arrays.LAYNODE1(1, 1) = 1;
  status = 0;
  run(status);
  EXPECT_EQ(ctx.run.numconst.pi, 3.141592653589793);
}

}  // namespace
