// User p-y curves: the value of one curve, SOILMOD (node slots and node numbers) and the
// code-5 builder PYUSER through the p-y frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "io/single_precision.hpp"
#include "py_fixture.hpp"
#include "soil/pyuser.hpp"
#include "run/inputedit.hpp"

namespace {

using trelk::sp;
using trelk::model::UserPyCurve;

UserPyCurve make_curve(double x, const std::vector<std::pair<double, double>>& pts) {
  UserPyCurve c;
  c.x = x;
  c.npts = static_cast<int>(pts.size());
  c.y.resize(c.npts);
  c.p.resize(c.npts);
  for (int i = 1; i <= c.npts; ++i) {
    c.y(i) = pts[i - 1].first;
    c.p(i) = pts[i - 1].second;
  }
  return c;
}

const std::string kShort3 =
    "\n\n  -  P-Y CURVES DO NOT EXTEND THE LENGTH OF THE PILE, PILE GROUP =     3\n";

class UserCurves : public pytest::PyFixture {
 protected:
  // Set s of the given curves (the set list grows as needed).
  void set(int s, const std::vector<UserPyCurve>& curves) {
    auto& uc = edit_input(ctx).usercurves;
    if (uc.nsets < s) {
      std::vector<trelk::model::UserPySet> keep;
      for (int i = 1; i <= uc.nsets; ++i) keep.push_back(uc.set(i));
      uc.set.resize(s);
      for (int i = 1; i <= uc.nsets; ++i) uc.set(i) = keep[i - 1];
      uc.nsets = s;
    }
    auto& S = uc.set(s);
    S.ncurves = static_cast<int>(curves.size());
    S.curve.resize(S.ncurves);
    for (int k = 1; k <= S.ncurves; ++k) S.curve(k) = curves[k - 1];
  }

  // A set of two curves: curve 1 at 24 in, curve 2 at 120 in.
  void two_curve_set() {
    set(1, {make_curve(24.0, {{0, 0}, {1, 100}}), make_curve(120.0, {{0, 0}, {1, 300}, {2, 400}})});
  }

  // Pile p of type 1 (already set by pile()) with the given head and set.
  void extra_pile(int p, double headx, int pyset) {
    auto& A = ctx.run.arrays;
    A.PILEPROP(p) = 1;
    A.PILEHEADX(p) = headx;
    A.PILEPYSET(p) = pyset;
    A.PFACTP1(p) = 1.0;
    A.PFACTY1(p) = 1.0;
  }

  // SOILMOD's arrays for n increments: slots (node k in k + 4) and node numbers (k + 1).
  void slot_arrays(int n, double fill = 0.0) {
    DS.assign(n + 8, 0.0);
    ES.assign(n + 8, fill);
    for (auto* v : {&M1, &M2, &FS, &PR}) v->assign(n + 2, fill);
  }
  void soilmod(int p) { trelk::soil::SOILMOD(ctx, p, DS, ES, M1, M2, FS, PR); }

  std::vector<double> DS, ES, M1, M2, FS, PR;
};

TEST(PyUserValue, SearchPlateauAndFirstSegment) {
  const UserPyCurve c = make_curve(0.0, {{0, 0}, {1, 300}, {2, 400}});
  const UserPyCurve off = make_curve(0.0, {{0.5, 50}, {1, 60}});
  const struct {
    const UserPyCurve* c;
    double y, p;
  } cases[] = {
      {&c, 0.5, 150.0},   // between points
      {&c, 1.0, 300.0},   // on a point
      {&c, 1.5, 350.0},   // between points
      {&c, 2.0, 400.0},   // on the last point
      {&c, 7.0, 400.0},   // beyond the last point: plateau
      {&c, -0.5, -150.0}, // below the first point: first segment extended
      {&off, 0.25, 45.0}, // below the first point of a curve not through the origin
  };
  for (const auto& t : cases) EXPECT_DOUBLE_EQ(trelk::soil::PYUSERVAL(*t.c, t.y), t.p) << "y = " << t.y;
  EXPECT_EQ(trelk::soil::PYUSERVAL(make_curve(0.0, {{1, 7}}), 3.0), 7.0);
  EXPECT_EQ(trelk::soil::PYUSERVAL(make_curve(0.0, {}), 3.0), 0.0);
}

// Modulus interpolated in depth between the curves, reaction of the deeper curve.
TEST_F(UserCurves, SoilmodTwoCurveSet) {
  pile(10, 12.0);  // nodes at X = 0, 12, ..., 120
  two_curve_set();
  ctx.run.arrays.PILEPYSET(1) = 1;
  slot_arrays(10);
  DS[1 + 4] = 0.5;   // X = 12, above curve 1
  DS[5 + 4] = 0.5;   // X = 60
  DS[10 + 4] = 1.5;  // X = 120, on curve 2
  soilmod(1);
  EXPECT_DOUBLE_EQ(ES[1 + 4], 75.0);
  EXPECT_DOUBLE_EQ(PR[1 + 1], -150.0);
  EXPECT_DOUBLE_EQ(ES[5 + 4], 175.0);
  EXPECT_DOUBLE_EQ(PR[5 + 1], -150.0);
  EXPECT_NEAR(ES[10 + 4], 233.333333333333, 1e-9);
  EXPECT_DOUBLE_EQ(PR[10 + 1], -350.0);
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 0);
  EXPECT_EQ(ctx.run.arrays.PILEGRDX(1), 0.0);

  // Zero deflection: the modulus at y = 1e-14, and +P from the deeper curve.
  DS[5 + 4] = 0.0;
  soilmod(1);
  EXPECT_NEAR(ES[5 + 4], 175.0, 1e-9);
  EXPECT_NEAR(PR[5 + 1], 300.0 * 1e-14, 1e-24);
  EXPECT_GT(PR[5 + 1], 0.0);
}

// PYUSER through the frame: the same values on the vertical node positions and node
// numbers, and the layer sum h x the curve value interpolated in depth.
TEST_F(UserCurves, PyuserThroughFrame) {
  pile(10, 12.0);
  two_curve_set();
  ctx.run.arrays.PILEPYSET(1) = 1;
  soil({{0.0, 200.0, 5}});
  DEFL[2] = 0.5;
  DEFL[6] = 0.5;
  DEFL[11] = 1.5;
  int status = 0;
  run(status);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(ESEC[2], 75.0);
  EXPECT_DOUBLE_EQ(PREAC[2], -150.0);
  EXPECT_DOUBLE_EQ(ESEC[6], 175.0);
  EXPECT_DOUBLE_EQ(PREAC[6], -150.0);
  EXPECT_NEAR(ESEC[11], 233.333333333333, 1e-9);
  EXPECT_DOUBLE_EQ(PREAC[11], -350.0);
  EXPECT_NEAR(ESEC[1], 300.0 - 200.0 * 120.0 / 96.0, 1e-9);  // X = 0 at y = 1e-14

  // Uniform y = 1: p = 300 - 200 (120 - X) / 96 at X = 12 k; sum over k = 0..10 is 1925.
  for (int j = 1; j <= 11; ++j) DEFL[j] = 1.0;
  run(status);
  EXPECT_NEAR(ctx.run.arrays.LAYEQD1(1, 1), 12.0 * 1925.0, 1e-8);
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 0);
}

TEST_F(UserCurves, PyuserUsesMpileMultipliersAndRowFactorsByDepth) {
  pile(10, 12.0);
  two_curve_set();
  auto& A = ctx.run.arrays;
  A.PILEPYSET(1) = 1;
  A.PFACTP1(2) = 0.5;  // mpile 2
  A.PFACTY1(2) = 2.0;
  ctx.run.anlctl.ctl(21) = 1;
  edit_input(ctx).redfactors.nsets = 1;
  edit_input(ctx).redfactors.set.resize(1);
  auto& rs = edit_input(ctx).redfactors.set(1);
  rs.npts = 2;
  rs.depth(1) = 0.0;
  rs.depth(2) = 240.0;
  rs.pfac(1) = rs.pfac(2) = 0.8;
  rs.yfac(1) = rs.yfac(2) = 4.0;
  A.PILERFLSET(1) = 1;
  soil({{0.0, 200.0, 5}});
  DEFL[11] = 1.0;  // on curve 2: p = 300
  int status = 0;
  trelk::soil::PYCURVE(ctx, 1, status, 1, 2, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
  EXPECT_DOUBLE_EQ(ESEC[11], 0.5 * 300.0 / (1.0 * 2.0) * 0.8 / 4.0);
  EXPECT_DOUBLE_EQ(PREAC[11], -300.0 * 0.5 * 0.8);
}

// Soil movement: y relative to the movement, modulus times movement only while the print
// request is 0, +P when the deflection is at most the movement; also on a curve's depth.
TEST_F(UserCurves, SoilmodWithSoilMovement) {
  pile(10, 12.0);
  two_curve_set();
  ctx.run.arrays.PILEPYSET(1) = 1;
  edit_input(ctx).pileglobals.nsmv = 2;
  slot_arrays(10, -7.0);
  M1.assign(12, 0.3);
  M2.assign(12, 0.4);      // smv = 0.5 everywhere
  DS[10 + 4] = 0.2;        // X = 120 (on curve 2): y = 0.3, p = 90
  DS[5 + 4] = 1.5;         // X = 60: y = 1.0
  soilmod(1);
  EXPECT_DOUBLE_EQ(ES[10 + 4], 300.0);
  EXPECT_DOUBLE_EQ(FS[10 + 1], 300.0 * 0.5);
  EXPECT_DOUBLE_EQ(PR[10 + 1], 90.0);  // deflection below the movement: +P
  EXPECT_DOUBLE_EQ(ES[5 + 4], 175.0);  // moduli 100 and 300 at y = 1
  EXPECT_DOUBLE_EQ(FS[5 + 1], 87.5);
  EXPECT_DOUBLE_EQ(PR[5 + 1], -300.0);

  // With the print request not 0 the modulus times movement is left alone.
  slot_arrays(10, -7.0);
  M1.assign(12, 0.3);
  M2.assign(12, 0.4);
  DS[10 + 4] = 0.2;
  ctx.state.pyreport.pyprint = 1;
  soilmod(1);
  EXPECT_DOUBLE_EQ(ES[10 + 4], 300.0);
  EXPECT_EQ(FS[10 + 1], -7.0);
}

// The deepest curve above the tip: the record to the results file and then the runtime
// file, solver status 5, the run status untouched and the nodes below unchanged.
TEST_F(UserCurves, SoilmodCurvesTooShort) {
  pile(10, 12.0);
  set(1, {make_curve(24.0, {{0, 0}, {1, 100}}), make_curve(60.0, {{0, 0}, {1, 300}})});
  extra_pile(3, 0.0, -1);  // SOILMOD takes the set's absolute value
  slot_arrays(10, -7.0);
  for (int k = 0; k <= 10; ++k) DS[k + 4] = 0.5;
  soilmod(3);
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 5);
  for (int k = 0; k <= 5; ++k) EXPECT_NE(ES[k + 4], -7.0) << k;
  for (int k = 6; k <= 10; ++k) {
    EXPECT_EQ(ES[k + 4], -7.0) << k;
    EXPECT_EQ(PR[k + 1], -7.0) << k;
  }
  EXPECT_EQ(contents(pytest::kResults), kShort3);
  EXPECT_EQ(contents(pytest::kRuntime), kShort3);
}

TEST_F(UserCurves, PyuserCurvesTooShortKeepsLayerSum) {
  pile(10, 12.0);
  set(1, {make_curve(0.0, {{0, 0}, {1, 100}}), make_curve(36.0, {{0, 0}, {1, 100}})});
  ctx.run.arrays.PILEPYSET(1) = 1;
  soil({{0.0, 200.0, 5}});
  for (int j = 1; j <= 11; ++j) DEFL[j] = 1.0;
  ESEC.assign(12, -7.0);
  int status = 0;
  run(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 5);
  EXPECT_DOUBLE_EQ(ctx.run.arrays.LAYEQD1(1, 1), 4 * 12.0 * 100.0);  // nodes at 0, 12, 24, 36
  EXPECT_EQ(ESEC[5], -7.0);
  EXPECT_EQ(contents(pytest::kResults),
            "\n\n  -  P-Y CURVES DO NOT EXTEND THE LENGTH OF THE PILE, PILE GROUP =     1\n");
}

// Many piles failing at once in a parallel loop: every record whole, each pile once.
TEST_F(UserCurves, ParallelFailuresWriteWholeRecords) {
  pile(10, 12.0);
  set(1, {make_curve(24.0, {{0, 0}, {1, 100}}), make_curve(60.0, {{0, 0}, {1, 300}})});
  constexpr int np = 64;
  for (int p = 1; p <= np; ++p) extra_pile(p, 0.0, 1);
#pragma omp parallel for schedule(static)
  for (int p = 1; p <= np; ++p) {
    std::vector<double> ds(20, 0.5), es(20), m1(20), m2(20), fs(20), pr(20);
    trelk::soil::SOILMOD(ctx, p, ds, es, m1, m2, fs, pr);
  }
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 5);
  for (int ch : {pytest::kResults, pytest::kRuntime}) {
    std::vector<std::string> lines;
    std::string text = contents(ch), line;
    std::istringstream is(text);
    while (std::getline(is, line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u * np);
    std::set<int> seen;
    const std::string head = "  -  P-Y CURVES DO NOT EXTEND THE LENGTH OF THE PILE, PILE GROUP = ";
    for (int r = 0; r < np; ++r) {
      EXPECT_EQ(lines[3 * r], "");
      EXPECT_EQ(lines[3 * r + 1], "");
      ASSERT_EQ(lines[3 * r + 2].substr(0, head.size()), head);
      seen.insert(std::stoi(lines[3 * r + 2].substr(head.size())));
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(np));
  }
}

// A set of one curve serves every node at or above its depth; a deeper node fails.
TEST_F(UserCurves, SingleCurveSet) {
  pile(10, 12.0);
  set(1, {make_curve(120.0, {{0, 0}, {1, 100}})});
  ctx.run.arrays.PILEPYSET(1) = 1;
  slot_arrays(10);
  for (int k = 0; k <= 10; ++k) DS[k + 4] = 0.5;
  soilmod(1);
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 0);
  for (int k = 0; k <= 10; ++k) {
    EXPECT_DOUBLE_EQ(ES[k + 4], 100.0) << k;
    EXPECT_DOUBLE_EQ(PR[k + 1], -50.0) << k;
  }
  extra_pile(3, 12.0, 1);  // its tip at 132, below the curve
  slot_arrays(10, -7.0);
  for (int k = 0; k <= 10; ++k) DS[k + 4] = 0.5;
  soilmod(3);
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 5);
  EXPECT_DOUBLE_EQ(ES[9 + 4], 100.0);  // X = 120
  EXPECT_EQ(ES[10 + 4], -7.0);         // X = 132
  EXPECT_EQ(contents(pytest::kRuntime), kShort3);
}

// Nodes above the origin get modulus 0 and nothing else.
TEST_F(UserCurves, SoilmodNodeAboveOrigin) {
  pile(10, 12.0, 24.0, -18.0);
  two_curve_set();
  ctx.run.arrays.PILEPYSET(1) = 1;
  slot_arrays(10, -7.0);
  for (int k = 0; k <= 10; ++k) DS[k + 4] = 0.5;
  soilmod(1);
  EXPECT_EQ(ES[0 + 4], 0.0);
  EXPECT_EQ(ES[1 + 4], 0.0);
  EXPECT_EQ(PR[0 + 1], -7.0);
  EXPECT_EQ(PR[1 + 1], -7.0);
  EXPECT_DOUBLE_EQ(ES[2 + 4], 300.0 - 200.0 * (120.0 - 6.0) / 96.0);
  EXPECT_EQ(ctx.run.arrays.PILEGRDX(1), -18.0);
}

// The embedded-cap pass: the resistance at 0.99 x the head position for the cap
// deflection, interpolated in depth, without multipliers; the same in PYUSER.
TEST_F(UserCurves, CapLevelResistance) {
  pile(10, 12.0, 24.0, 50.0);  // nodes at X = 50 .. 170
  set(1, {make_curve(24.0, {{0, 0}, {1, 100}}), make_curve(120.0, {{0, 0}, {1, 300}, {2, 400}}),
          make_curve(400.0, {{0, 0}, {1, 300}})});
  auto& A = ctx.run.arrays;
  A.PILEPYSET(1) = 1;
  A.PFACTP1(1) = 0.5;
  ctx.run.anlctl.ctl(3) = 1;
  ctx.run.anlctl.capdefl = 0.5;
  const double X = sp(0.99) * 50.0;
  const double expect = 150.0 - (150.0 - 50.0) * (120.0 - X) / 96.0;
  slot_arrays(10);
  soilmod(1);
  EXPECT_DOUBLE_EQ(A.PILEGRDX1(1), expect);
  A.PILEGRDX1(1) = 0.0;
  // PYUSER: the nodes of the layer, with 50 < X <= 170 (all nodes in one layer).
  soil({{0.0, 400.0, 5}});
  int status = 0;
  run(status);
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 0);
  EXPECT_DOUBLE_EQ(A.PILEGRDX1(1), expect);
}

}  // namespace
