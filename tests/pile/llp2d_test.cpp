// The laterally loaded pile of the planar model: the beam on an elastic foundation in
// the plane, its head conditions, the no-closure path and what each write mode stores.
#include "pile/llp2d.hpp"

#include <gtest/gtest.h>

#include <tuple>

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "llp_fixture.hpp"
#include "pile/pileevents.hpp"
#include "pile_fixture.hpp"
#include "run/inputedit.hpp"

namespace llptest {
namespace {

using trelk::pile::LlpSlots;

// Beam on elastic foundation: EI = 1e10 lb-in^2, k b = 1000 lb/in^2, L = 1200 in.
constexpr double kEI = 1e10, kKb = 1000.0, kL = 1200.0;
const double kBeta = std::pow(kKb / (4.0 * kEI), 0.25);

class Planar : public LlpFixture {
 protected:
  void SetUp() override {
    LlpFixture::SetUp();
    ctx.run.anlctl.model = 2;
  }
  void build(int n, double ground, int conn = 1, int piles = 1) {
    for (int p = 1; p <= piles; ++p) make_pile(p, kL, n, kEI, 10.0, ground, conn);
    soil({subgrade(ground, 2000.0, kKb)});
    for (int p = 1; p <= piles; ++p) nodes2d(p);
  }
  static constexpr double h(int n) { return kL / n; }
};

TEST_F(Planar, PinnedHeadAgainstTheBeamOnElasticFoundation) {
  // y = y0 exp(-bx) cos(bx): V0 = 2 EI beta^3 y0, M0 = 0; the head shear converges as h^2
  const double y0 = 0.1;
  const double V = 2.0 * kEI * kBeta * kBeta * kBeta * y0;
  double err[2];
  int i = 0;
  for (int n : {100, 200}) {
    build(n, -0.5);
    const Out o = run2d(1, y0, 0.0);
    ASSERT_EQ(o.status, 0);
    ASSERT_EQ(ev.solver_status(), 0) << n;
    err[i++] = std::fabs(o.V1 - V) / V;
    EXPECT_NEAR(o.M1, 0.0, 1e-6 * V * kL) << n;
  }
  EXPECT_LT(err[0], 0.007);
  EXPECT_LT(err[1], 0.002);
  EXPECT_NEAR(err[1] / err[0], 0.25, 0.05);
}

TEST_F(Planar, FixedHeadTakesTheCapRotation) {
  // zero rotation: V0 = 4 EI beta^3 y0, |M0| = 2 EI beta^2 y0
  build(200, -0.5, 2);
  const double y0 = 0.1;
  const Out o = run2d(1, y0, 0.0);
  EXPECT_NEAR(o.V1, 4.0 * kEI * std::pow(kBeta, 3) * y0, 0.01 * o.V1);
  EXPECT_NEAR(std::fabs(o.M1), 2.0 * kEI * kBeta * kBeta * y0, 0.01 * std::fabs(o.M1));
  // a cap rotation r: the pile slope at the head is r
  const double r = 0.002;
  run2d(1, y0, r);
  EXPECT_NEAR((w.y1[5] - w.y1[3]) / (2.0 * h(200)), r, 1e-9);
}

TEST_F(Planar, RestrainedHeadBetweenPinAndFix) {
  build(100, -0.5, 1);
  const double y0 = 0.1, r = 0.002;
  const Out pin = run2d(1, y0, r);
  ctx.run.arrays.PILECONN(1) = 3;
  ctx.run.arrays.PILESPRZ(1) = 0.0;
  const Out res0 = run2d(1, y0, r);
  EXPECT_NEAR(res0.V1, pin.V1, 1e-9 * std::fabs(pin.V1));
  EXPECT_NEAR(res0.M1, 0.0, 1e-6);
  ctx.run.arrays.PILECONN(1) = 2;
  const Out fix = run2d(1, y0, r);
  ctx.run.arrays.PILECONN(1) = 3;
  ctx.run.arrays.PILESPRZ(1) = 1e6 * 2.0 * kEI * kBeta;
  const Out stiff = run2d(1, y0, r);
  EXPECT_NEAR(stiff.V1, fix.V1, 1e-3 * std::fabs(fix.V1));
  EXPECT_NEAR(stiff.M1, fix.M1, 1e-3 * std::fabs(fix.M1));
  // any spring: R0 (y(-1) - 2 y0 + y(1)) / h^2 = k (pile slope - r)
  const double hh = h(100);
  for (double f : {0.01, 0.3, 1.0, 10.0}) {
    const double k = f * 2.0 * kEI * kBeta;
    ctx.run.arrays.PILESPRZ(1) = k;
    const Out o = run2d(1, y0, r);
    ASSERT_EQ(ev.solver_status(), 0);
    const double mom = w.R1[4] * (w.y1[3] - 2.0 * w.y1[4] + w.y1[5]) / (hh * hh);
    const double slope = (w.y1[5] - w.y1[3]) / (2.0 * hh);
    EXPECT_NEAR(mom, k * (slope - r), 1e-9 * std::fabs(mom)) << f;
    EXPECT_NEAR(o.M1, -mom, 1e-9 * std::fabs(mom)) << f;
  }
}

TEST_F(Planar, FixedHeadWithoutLoadsIsAtRest) {
  build(50, 0.0, 2);
  ctx.state.pilecall.storemode = 1;
  const Out o = run2d(1, 0.0, 0.0, 0.0, 0.0, 5.0, 5.0);
  EXPECT_EQ(w.iterations, 2);  // the first iteration never closes
  EXPECT_EQ(ev.solver_status(), 0);
  EXPECT_EQ(o.V1, 0.0);
  EXPECT_EQ(o.M1, 0.0);
  for (int s = 4; s <= 54; ++s)
    for (int q : {2, 9, 12, 15, 26}) EXPECT_EQ(ctx.run.arrays.NODERES(1, s, q), 0.0) << s << " " << q;
}

TEST_F(Planar, IterationLimitOneGivesNoClosureAndStoresOnlyInTheResultPass) {
  build(50, 0.0, 2, 2);
  ctx.state.pilecase.pitermax = 1;
  ctx.state.pilecase.anlkind = -1;  // kinds of 0 or less write to the results file too
  auto& A = ctx.run.arrays;
  for (int mode : {0, 2, 1}) {
    ctx.state.pilecall.storemode = mode;
    ctx.state.pilestatus.solvstat = 0;
    for (int p = 1; p <= 2; ++p) {
      for (int s = 1; s <= 207; ++s) A.NODERES(p, s, 2) = 99.0;
      A.EQKTOPC(p, 1) = 99.0;
      A.PHEADVAL1(p, 2) = 99.0;
      const Out o = run2d(p, 0.0, 0.0, 0.0, 0.0, 7.0, 8.0);
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(ev.solver_status(), 1);
      EXPECT_EQ(o.V1, 7.0);  // the outputs keep the caller's values
      EXPECT_EQ(o.M1, 8.0);
      int st = 0;
      trelk::pile::FLUSHPILE(ctx, ev, st);
      EXPECT_EQ(ctx.state.pilestatus.solvstat, 1);
      EXPECT_EQ(A.EQKTOPC(p, 1), 99.0) << mode;
      for (int s = 4; s <= 54; ++s) EXPECT_EQ(A.NODERES(p, s, 2), mode == 1 ? 0.0 : 99.0) << mode << " " << s;
      EXPECT_EQ(A.PHEADVAL1(p, 2), mode == 1 ? 0.0 : 99.0);
    }
  }
  const std::string w1 =
      "\n\n     ** WARNING **  NO CLOSURE OF A LLP AFTER     1  ITERATIONS          PILE GROUP    1\n";
  const std::string w2 =
      "\n\n     ** WARNING **  NO CLOSURE OF A LLP AFTER     1  ITERATIONS          PILE GROUP    2\n";
  const std::string all = w1 + w2 + w1 + w2 + w1 + w2;
  EXPECT_EQ(text(kResults), all);
  EXPECT_EQ(text(kRuntime), all);
}

// The no-closure warning goes to the results report in an ordinary analysis and at a
// pushover point (LEVELPTS 1: its ending moves the words of its analysis under the
// point's heading), to the runtime file alone in the runs of an estimation.
TEST_F(Planar, NoClosureWarningLeavesTheResultsFileOnlyForEstimations) {
  build(50, 0.0, 2);
  ctx.state.pilecase.pitermax = 1;
  for (auto [kind, levels, results] : {std::tuple{1, 0, false}, std::tuple{11, 0, false}, std::tuple{0, 1, true}}) {
    ctx.state.pilecase.anlkind = kind;
    ctx.state.pilecase.levelpts = levels;
    run2d(1, 0.0, 0.0);
    ASSERT_EQ(ev.record_count(), results ? 2 : 1) << kind;
    if (results) { EXPECT_EQ(ev.record_channel(1), kResults); }
    EXPECT_EQ(ev.record_channel(results ? 2 : 1), kRuntime);
  }
}

TEST_F(Planar, EquivalentStiffnessPass) {
  build(100, -0.5, 1);
  piletest::add_user_ls_curve(ctx, {{-1.0, -100.0}, {0.0, 0.0}, {1.0, 100.0}, {2.0, 150.0}});
  auto& A = ctx.run.arrays;
  A.PILELSUSER(1) = 1;
  ctx.state.pilecall.storemode = 2;
  for (int s = 1; s <= 207; ++s) A.NODERES(1, s, 2) = 7.0;
  A.EQKTOPC(1, 4) = 7.0;
  // no axial head displacement: the initial slope of the load-displacement curve
  run2d(1, 0.1, 0.0, 40.0, 0.0);
  EXPECT_EQ(A.EQKTOPC(1, 1), 40.0);
  EXPECT_EQ(A.EQKTOPC(1, 2), 100.0);
  EXPECT_EQ(A.EQKTOPC(1, 3), 12.0);
  EXPECT_EQ(A.EQKTOPC(1, 4), 7.0);
  for (int k = 0; k <= 100; ++k) {
    EXPECT_DOUBLE_EQ(A.EQKALONG(1, k + 4, 1), 12.0 * k);
    EXPECT_NEAR(A.EQKALONG(1, k + 4, 2), 1000.0, 1e-9) << k;
  }
  EXPECT_EQ(A.NODERES(1, 4, 2), 7.0);
  run2d(1, 0.1, 0.0, 40.0, 0.5);
  EXPECT_DOUBLE_EQ(A.EQKTOPC(1, 2), 80.0);
  // a pile at rest: no deflection of more than 1e-14; the spring is the initial slope of
  // the subgrade, k b, as where the pile deflects
  run2d(1, 0.0, 0.0, 40.0, 0.5);
  for (int k = 0; k <= 100; ++k) EXPECT_NEAR(A.EQKALONG(1, k + 4, 2), 1000.0, 1e-9) << k;
}

TEST_F(Planar, ResultPassRecords) {
  build(100, -0.5, 2);
  auto& A = ctx.run.arrays;
  auto& st = *ctx.tables.psecttables;
  st.SECMPL.top(1, 1) = st.SECMPL.bot(1, 1) = 2e5;
  st.SECLIMB.top(1, 1) = st.SECLIMB.bot(1, 1) = 4e3;
  ctx.state.pilecall.storemode = 1;
  for (int s = 1; s <= 207; ++s)
    for (int q = 1; q <= 29; ++q) A.NODERES(1, s, q) = 99.0;
  for (int i = 8; i <= 13; ++i) A.PHEADVAL1(1, i) = A.PHEADVAL2(1, i) = A.PHEADMAX1(1, i) = 55.0;
  const double N = 500.0, u = 0.02, y0 = 0.1;
  // a battered row: PILEALPHA holds radians
  const double alpha = 0.3;
  A.PILEALPHA(1) = alpha;
  A.PILEANGLE(1) = alpha;
  const Out o = run2d(1, y0, 0.0, N, u);
  ASSERT_EQ(ev.solver_status(), 0);
  // pile-axis set and global set (the rotation is the identity here)
  EXPECT_EQ(A.PHEADVAL1(1, 1), u);
  EXPECT_EQ(A.PHEADVAL1(1, 2), y0);
  EXPECT_EQ(A.PHEADVAL1(1, 4), N);
  EXPECT_EQ(A.PHEADVAL1(1, 5), o.V1);
  EXPECT_EQ(A.PHEADVAL1(1, 6), o.M1);
  EXPECT_EQ(A.PHEADVAL1(1, 7), w.stress[4]);
  EXPECT_DOUBLE_EQ(A.PHEADVAL2(1, 1), u * std::cos(alpha) - y0 * std::sin(alpha));
  EXPECT_DOUBLE_EQ(A.PHEADVAL2(1, 2), u * std::sin(alpha) + y0 * std::cos(alpha));
  EXPECT_EQ(A.PHEADVAL2(1, 4), N);
  EXPECT_EQ(A.PHEADVAL2(1, 5), o.V1);
  EXPECT_EQ(A.PHEADMAX2(1, 2), A.PHEADVAL2(1, 2));
  for (int i = 8; i <= 13; ++i) {
    EXPECT_EQ(A.PHEADVAL1(1, i), 55.0);
    EXPECT_EQ(A.PHEADVAL2(1, i), 55.0);
    EXPECT_EQ(A.PHEADMAX1(1, i), 55.0);
  }
  // the moment column has the sign opposite to the head moment
  ASSERT_GT(std::fabs(o.M1), 1.0);
  EXPECT_EQ(A.NODERES(1, 4, 9), -o.M1);
  for (int k = 0; k <= 100; ++k) {
    const int s = k + 4;
    const auto e = static_cast<std::size_t>(s);
    EXPECT_EQ(A.NODERES(1, s, 2), w.y1[e]);
    EXPECT_EQ(A.NODERES(1, s, 18), N);
    EXPECT_EQ(A.NODERES(1, s, 1), 0.0);
    EXPECT_EQ(A.NODERES(1, s, 24), 0.0);  // load cases: no capacity ratios
    EXPECT_EQ(A.NODERES(1, s, 25), 0.0);
    // global displacements turned by -alpha (radians)
    EXPECT_DOUBLE_EQ(A.NODERES(1, s, 5), w.y1[e] * std::sin(-alpha));
    EXPECT_DOUBLE_EQ(A.NODERES(1, s, 6), w.y1[e] * std::cos(-alpha));
    // round section: |Q| / A + |M| D / 2I
    EXPECT_NEAR(A.NODERES(1, s, 19), N / 100.0 + std::fabs(A.NODERES(1, s, 9)) * 10.0 / 2000.0,
                1e-9 * A.NODERES(1, s, 19));
    for (int q : {3, 4, 7, 8, 10, 11, 13, 14, 16, 17, 21, 23, 27, 29}) EXPECT_EQ(A.NODERES(1, s, q), 0.0) << q;
  }
  // a combination keeps the ratios |M| / Mp / BENDRF and |V| / Vb / SHEARRF
  ctx.state.casecount.combno = 1;
  ctx.state.pilecase.bendrf = 0.5;
  ctx.state.pilecase.shearrf = 2.0;
  run2d(1, y0, 0.0, N, u);
  EXPECT_GT(A.NODERES(1, 4, 24), 0.0);
  EXPECT_NEAR(A.NODERES(1, 4, 24), std::fabs(A.NODERES(1, 4, 9)) / 2e5 / 0.5, 1e-12);
  EXPECT_NEAR(A.NODERES(1, 10, 25), std::fabs(A.NODERES(1, 10, 12)) / 4e3 / 2.0, 1e-12);
}

TEST_F(Planar, ShortUserCurvesDoNotEndTheSolution) {
  build(100, -0.5, 1);
  auto& uc = edit_input(ctx).usercurves;
  uc.nsets = 1;
  uc.set.resize(1);
  auto& set = uc.set(1);
  set.ncurves = 2;
  set.curve.resize(2);
  for (int c = 1; c <= 2; ++c) {
    auto& cv = set.curve(c);
    cv.x = c == 1 ? -10.0 : 600.0;  // the curves end above the tip
    cv.npts = 3;
    cv.y.resize(3);
    cv.p.resize(3);
    const double ys[] = {0.0, 1.0, 100.0};
    for (int i = 1; i <= 3; ++i) {
      cv.y(i) = ys[i - 1];
      cv.p(i) = kKb * ys[i - 1];
    }
  }
  ctx.run.anlctl.ctl(5) = 1;
  ctx.run.arrays.PILEPYSET(1) = 1;
  const Out o = run2d(1, 0.1, 0.0, 0.0, 0.0, -1.0, -1.0);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 5);  // reported, not fatal
  EXPECT_GT(w.iterations, 1);
  EXPECT_NE(o.V1, -1.0);  // closed and written
  const double V = 2.0 * kEI * kBeta * kBeta * kBeta * 0.1;
  EXPECT_NEAR(o.V1, V, 0.01 * V);
}

}  // namespace
}  // namespace llptest
