// The laterally loaded pile of the spatial model against closed forms (a beam on an
// elastic foundation), its head conditions, closure and the no-closure path, and what
// each write mode stores.
#include "pile/llp.hpp"

#include <gtest/gtest.h>

#include <tuple>

#include <cmath>
#include <memory>

#include "llp_fixture.hpp"
#include "pile/pileevents.hpp"
#include "run/inputedit.hpp"

#include <string>
#include <utility>

namespace llptest {
namespace llp_test {

using trelk::pile::LlpSlots;

// Beam on elastic foundation: EI = 1e10 lb-in^2, k b = 1000 lb/in^2, L = 1200 in
// (beta L = 15, a long pile).
constexpr double kEI = 1e10, kKb = 1000.0, kL = 1200.0;
const double kBeta = std::pow(kKb / (4.0 * kEI), 0.25);

class Bef : public LlpFixture {
 protected:
  // The pile with the soil surface `ground` below the head (negative: above).
  void build(int n, double ground, int conn = 1) {
    make_pile(1, kL, n, kEI, 10.0, ground, conn);
    soil({subgrade(ground, 2000.0, kKb)});
    nodes(1);
  }
};

TEST_F(Bef, PinnedHeadShearConvergesAsHSquared) {
  // Pinned head, y0 = 0.1: y = y0 exp(-bx) cos(bx), V0 = 2 EI beta^3 y0, M0 = 0. The soil
  // starts 0.5 in above the head, so the head node carries soil and the trapezoidal head
  // shear converges as h^2.
  const double y0 = 0.1;
  const double V = 2.0 * kEI * kBeta * kBeta * kBeta * y0;
  ASSERT_NEAR(V, 3976.35, 0.01);
  double err[2];
  int i = 0;
  for (int n : {100, 200}) {
    build(n, -0.5);
    const Out o = run(1, y0, 0.0, 0.0, 0.0);
    ASSERT_EQ(o.status, 0);
    ASSERT_EQ(ev.solver_status(), 0) << n;
    err[i++] = std::fabs(o.V1 - V) / V;
    EXPECT_NEAR(o.M1, 0.0, 1e-6 * V * kL) << n;
    EXPECT_EQ(o.V2, 0.0);
    EXPECT_EQ(o.M2, 0.0);
    // The second plane stays at rest over every slot the solution uses (0 .. n + 7); the
    // slots beyond belong to no node and are left as the scratch had them.
    for (int s = 1; s <= n + 7; ++s) EXPECT_EQ(w.y2[static_cast<std::size_t>(s)], 0.0) << n << " " << s;
  }
  EXPECT_LT(err[0], 0.007);
  EXPECT_LT(err[1], 0.002);
  EXPECT_NEAR(err[1] / err[0], 0.25, 0.05);
}

TEST_F(Bef, GroundAtTheHeadConvergesOnlyAsH) {
  // With the ground exactly at the head the head node has no soil; the trapezoidal sum
  // then misses half an increment of reaction at the head, an error of order h.
  const double y0 = 0.1;
  const double V = 2.0 * kEI * kBeta * kBeta * kBeta * y0;
  double err[2];
  int i = 0;
  for (int n : {100, 200}) {
    build(n, 0.0);
    const Out o = run(1, y0, 0.0, 0.0, 0.0);
    ASSERT_EQ(o.status, 0);
    err[i++] = std::fabs(o.V1 - V) / V;
  }
  EXPECT_NEAR(err[1] / err[0], 0.5, 0.1);
}

TEST_F(Bef, RestrainedHeadBetweenPinAndFix) {
  build(100, -0.5, 1);
  const double y0 = 0.1, th = 0.002;
  const Out pin = run(1, y0, th, 0.0, 0.0);
  const LlpSlots ypin = w.y1;
  // a zero spring is a pin
  ctx.run.arrays.PILECONN(1) = 3;
  ctx.run.arrays.PILESPRZ(1) = 0.0;
  const Out res0 = run(1, y0, th, 0.0, 0.0);
  EXPECT_NEAR(res0.V1, pin.V1, 1e-9 * std::fabs(pin.V1));
  EXPECT_NEAR(res0.M1, pin.M1, 1e-6);
  for (int s = 3; s <= 104; ++s) EXPECT_NEAR(w.y1[s], ypin[s], 1e-12) << s;
  // a spring of 1e6 times 2 EI beta is a fixed head
  ctx.run.arrays.PILECONN(1) = 2;
  const Out fix = run(1, y0, th, 0.0, 0.0);
  ctx.run.arrays.PILECONN(1) = 3;
  ctx.run.arrays.PILESPRZ(1) = 1e6 * 2.0 * kEI * kBeta;
  const Out stiff = run(1, y0, th, 0.0, 0.0);
  EXPECT_NEAR(stiff.V1, fix.V1, 1e-3 * std::fabs(fix.V1));
  EXPECT_NEAR(stiff.M1, fix.M1, 1e-3 * std::fabs(fix.M1));
  // the fixed head turns the pile by -theta
  EXPECT_NEAR((w.y1[5] - w.y1[3]) / (2.0 * 12.0), -th, 1e-6 * th);
  // any spring: head moment R0 y'' = k (theta + pile slope)
  const double h = 12.0;
  for (double f : {0.01, 0.3, 1.0, 10.0}) {
    const double k = f * 2.0 * kEI * kBeta;
    ctx.run.arrays.PILESPRZ(1) = k;
    const Out o = run(1, y0, th, 0.0, 0.0);
    ASSERT_EQ(ev.solver_status(), 0);
    const double mom = w.R1[4] * (w.y1[3] - 2.0 * w.y1[4] + w.y1[5]) / (h * h);
    const double slope = (w.y1[5] - w.y1[3]) / (2.0 * h);
    EXPECT_NEAR(mom, k * (th + slope), 1e-9 * std::fabs(mom)) << f;
    EXPECT_NEAR(o.M1, -mom, 1e-9 * std::fabs(mom)) << f;
  }
}

TEST_F(Bef, FixedHeadAgainstTheClosedForm) {
  // Fixed head, zero slope: V0 = 4 EI beta^3 y0, |M0| = 2 EI beta^2 y0.
  build(200, -0.5, 2);
  const double y0 = 0.1;
  const Out o = run(1, y0, 0.0, 0.0, 0.0);
  EXPECT_NEAR(o.V1, 4.0 * kEI * std::pow(kBeta, 3) * y0, 0.01 * o.V1);
  EXPECT_NEAR(std::fabs(o.M1), 2.0 * kEI * kBeta * kBeta * y0, 0.01 * std::fabs(o.M1));
}

TEST_F(Bef, SecondPlaneAloneMirrorsTheFirst) {
  // the planes are independent and alike: plane 2 alone gives plane 1's answer
  build(100, -0.5, 1);
  const Out a = run(1, 0.1, 0.0, 0.0, 0.0);
  const Out b = run(1, 0.0, 0.0, 0.1, 0.0);
  EXPECT_DOUBLE_EQ(b.V2, a.V1);
  EXPECT_EQ(b.V1, 0.0);
}

TEST_F(Bef, SingularFirstSolutionOnlySeedsTheSecond) {
  // One layer: the initial moduli are all 0 and the pinned head's first solution is a free
  // beam turning about its head. Two identical layers split at mid-length give non-zero
  // initial moduli; both end at the same head shear within the closure tolerance.
  make_pile(1, kL, 100, kEI, 10.0, -0.5, 1);
  soil({subgrade(-0.5, 2000.0, kKb)});
  nodes(1);
  const Out one = run(1, 0.1, 0.0, 0.0, 0.0);
  ASSERT_EQ(ev.solver_status(), 0);
  for (int s = 4; s <= 104; ++s) ASSERT_TRUE(std::isfinite(w.defl[s])) << s;
  const LlpSlots y = w.y1;
  soil({subgrade(-0.5, 600.0, kKb), subgrade(600.0, 2000.0, kKb)});
  nodes(1);
  const Out two = run(1, 0.1, 0.0, 0.0, 0.0);
  ASSERT_EQ(ev.solver_status(), 0);
  for (int s = 4; s <= 104; ++s) EXPECT_NEAR(w.y1[s], y[s], ctx.state.pilecase.piletol) << s;
  EXPECT_NEAR(two.V1, one.V1, kKb * ctx.state.pilecase.piletol * kL);
}

TEST_F(Bef, SoftClayWithoutInitialModuliStaysFinite) {
  // a nonlinear soil of one layer: the seed must not put anything but numbers into the curves
  make_pile(1, kL, 100, kEI, 10.0, 0.0, 1);
  soil({Layer{0.0, 2000.0, 1, 5.0, 0.0347, 0.01, 0.0}});
  nodes(1);
  const Out o = run(1, 0.5, 0.0, 0.2, 0.0);
  ASSERT_EQ(o.status, 0);
  ASSERT_EQ(ev.solver_status(), 0);
  EXPECT_TRUE(std::isfinite(o.V1) && std::isfinite(o.V2));
  EXPECT_GT(o.V1, 0.0);
  EXPECT_NEAR(o.V2 / o.V1, 0.4, 1e-6);  // one modulus for both planes: the same shape
}

TEST_F(Bef, UniformDistributedLoadAndSoilMovement) {
  // A uniform load q on a long pile held at y = 0 by a pinned head: y = (q / k b)(1 -
  // exp(-bx) cos(bx)), and the head holds the pile back with V0 = -2 EI beta^3 q / k b.
  // A uniform soil movement s loads the pile as q = k b s does.
  build(200, -0.5, 1);
  auto& A = ctx.run.arrays;
  const double q = 10.0;
  const double V = -2.0 * kEI * std::pow(kBeta, 3) * q / kKb;
  A.PILEDLDFLG(1) = 2;
  A.NDDLOAD3(1, 1) = 0.0;
  A.NDDLOAD3(1, 2) = kL;
  A.NDDLOAD2(1, 1) = A.NDDLOAD2(1, 2) = q;
  const Out load = run(1, 0.0, 0.0, 0.0, 0.0);
  ASSERT_EQ(ev.solver_status(), 0);
  EXPECT_NEAR(load.V1, V, 0.003 * std::fabs(V));
  EXPECT_EQ(load.V2, 0.0);
  EXPECT_NEAR(w.y1[204], q / kKb, 1e-6);  // the tip follows the load alone

  A.PILEDLDFLG(1) = 0;
  A.PILESMVFLG(1) = 2;
  A.NDSMOV3(1, 1) = 0.0;
  A.NDSMOV3(1, 2) = kL;
  A.NDSMOV2(1, 1) = A.NDSMOV2(1, 2) = q / kKb;
  ctx.state.pilecall.storemode = 1;
  const Out mov = run(1, 0.0, 0.0, 0.0, 0.0);
  ASSERT_EQ(ev.solver_status(), 0);
  EXPECT_NEAR(mov.V1, load.V1, 1e-6 * std::fabs(V));
  // the stored soil reaction of a moving soil: the pile lags behind the soil (y < s), so
  // the reaction P of the curves acts along -y and its resultant, signed along the
  // movement, is +P (the soil pushes the pile)
  for (int s : {4, 20, 100}) {
    const double P = std::fabs(w.preac[static_cast<std::size_t>(s)]);
    ASSERT_LT(w.y1[static_cast<std::size_t>(s)], q / kKb) << s;
    EXPECT_DOUBLE_EQ(A.NODERES(1, s, 15), -P);
    EXPECT_EQ(A.NODERES(1, s, 16), 0.0);
    EXPECT_EQ(A.NODERES(1, s, 17), P);
  }

  // the same movement from the soil-movement profile (global Y is local y here)
  A.PILESMVFLG(1) = 0;
  auto& sm = edit_input(ctx).soilmove;
  edit_input(ctx).pileglobals.nsmv = 2;
  ctx.state.smovelevel.smvfac = 1.0;
  sm.depth(1) = -1.0;
  sm.depth(2) = 2000.0;
  auto& lv = ctx.state.smovelevel;
  lv.worky(1) = lv.worky(2) = q / kKb;
  lv.workz(1) = lv.workz(2) = 0.0;
  const Out prof = run(1, 0.0, 0.0, 0.0, 0.0);
  ASSERT_EQ(ev.solver_status(), 0);
  EXPECT_NEAR(prof.V1, load.V1, 1e-6 * std::fabs(V));
  EXPECT_EQ(prof.V2, 0.0);
}

TEST_F(Bef, SecantRigidityOfElasticPlasticSections) {
  // nonlinear EI on: an elastic-plastic section whose M_p / phi_p is the elastic EI and
  // whose phi_p is never reached answers as the linear pile, by either update order
  build(100, -0.5, 2);
  const Out lin = run(1, 0.1, 0.0, 0.0, 0.0);
  auto& st = *ctx.tables.psecttables;
  st.SECEPFLAG(1, 1) = 1;
  st.SECCURV1.top(1, 1) = st.SECCURV1.bot(1, 1) = 1e-2;
  st.SECMPL1.top(1, 1) = st.SECMPL1.bot(1, 1) = kEI * 1e-2;
  ctx.run.anlctl.ctl(9) = 1;
  for (int prev : {0, 1}) {
    ctx.state.pilecase.eiprevit = prev;
    const Out o = run(1, 0.1, 0.0, 0.0, 0.0);
    ASSERT_EQ(ev.solver_status(), 0) << prev;
    EXPECT_NEAR(o.V1, lin.V1, 1e-9 * lin.V1) << prev;
    EXPECT_NEAR(o.M1, lin.M1, 1e-9 * std::fabs(lin.M1)) << prev;
  }
  // a plastic moment below the fixed head's elastic moment: a hinge at the head, where
  // the secant rigidity holds the moment at M_p
  const double Mp = 0.5 * std::fabs(lin.M1);
  st.SECMPL1.top(1, 1) = st.SECMPL1.bot(1, 1) = Mp;
  st.SECCURV1.top(1, 1) = st.SECCURV1.bot(1, 1) = Mp / kEI;
  ctx.state.pilecase.eiprevit = 0;
  ctx.state.pilecall.storemode = 1;
  const Out o = run(1, 0.1, 0.0, 0.0, 0.0);
  ASSERT_EQ(ev.solver_status(), 0);
  EXPECT_EQ(ctx.run.arrays.NODERES(1, 4, 28), 1.0);
  EXPECT_NEAR(std::fabs(o.M1), Mp, 1e-9 * Mp);
  EXPECT_LT(std::fabs(o.V1), lin.V1);
  for (int s = 4; s <= 104; ++s) EXPECT_LE(std::fabs(ctx.run.arrays.NODERES(1, s, 9)), Mp * (1.0 + 1e-9)) << s;
}

TEST_F(Bef, UserCurvesOfTheSubgrade) {
  // user p-y curves p = k b y (lateral-curve option 1) answer as the elastic subgrade
  // whose top lies above the head
  build(100, -0.5, 1);
  const Out ref = run(1, 0.1, 0.0, 0.0, 0.0);
  auto& uc = edit_input(ctx).usercurves;
  uc.nsets = 1;
  uc.set.resize(1);
  auto& set = uc.set(1);
  set.ncurves = 2;
  set.curve.resize(2);
  for (int c = 1; c <= 2; ++c) {
    auto& cv = set.curve(c);
    cv.x = c == 1 ? -10.0 : 2000.0;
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
  nodes(1);
  const Out o = run(1, 0.1, 0.0, 0.0, 0.0);
  ASSERT_EQ(ev.solver_status(), 0);
  ASSERT_EQ(ctx.state.pilestatus.solvstat, 0);
  EXPECT_NEAR(o.V1, ref.V1, 1e-6 * ref.V1);
  EXPECT_NEAR(o.M1, 0.0, 1e-6);
}

class NoLoad : public LlpFixture {};

TEST_F(NoLoad, FixedHeadWithoutLoadsIsAtRestAndClosesInTheSecondIteration) {
  make_pile(1, 1200.0, 50, 1e10, 10.0, 0.0, 2);
  soil({subgrade(0.0, 2000.0, 1000.0)});
  nodes(1);
  ctx.state.pilecall.storemode = 1;
  const Out o = run(1, 0.0, 0.0, 0.0, 0.0);
  EXPECT_EQ(w.iterations, 2);  // the first iteration never closes
  EXPECT_EQ(ev.solver_status(), 0);
  EXPECT_EQ(o.V1, 0.0);
  EXPECT_EQ(o.M1, 0.0);
  for (int s = 4; s <= 54; ++s)
    for (int q : {2, 3, 9, 10, 12, 13, 15, 16}) EXPECT_EQ(ctx.run.arrays.NODERES(1, s, q), 0.0) << s << " " << q;
}

TEST_F(NoLoad, IterationLimitOneGivesNoClosureForEveryPile) {
  for (int p = 1; p <= 2; ++p) make_pile(p, 1200.0, 50, 1e10, 10.0, 0.0, 2);
  soil({subgrade(0.0, 2000.0, 1000.0)});
  nodes(1);
  nodes(2);
  ctx.state.pilecase.pitermax = 1;
  auto& A = ctx.run.arrays;
  for (int mode : {0, 2, 1}) {
    ctx.state.pilecall.storemode = mode;
    ctx.state.pilestatus.solvstat = 0;
    for (int p = 1; p <= 2; ++p) {
      for (int s = 1; s <= 207; ++s) A.NODERES(p, s, 2) = 99.0;
      A.EQKTOPC(p, 1) = 99.0;
      const Out o = run(p, 0.0, 0.0, 0.0, 0.0);
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(ev.solver_status(), 1);
      EXPECT_EQ(o.V1, 0.0);
      int st = 0;
      trelk::pile::FLUSHPILE(ctx, ev, st);
      EXPECT_EQ(ctx.state.pilestatus.solvstat, 1);
      EXPECT_EQ(A.EQKTOPC(p, 1), 99.0) << mode;  // no equivalent stiffness without closure
      // only the result pass stores, and then the last iteration's results
      for (int s = 4; s <= 54; ++s) EXPECT_EQ(A.NODERES(p, s, 2), mode == 1 ? 0.0 : 99.0) << mode << " " << s;
      EXPECT_EQ(A.NODERES(p, 3, 2), 99.0);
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
TEST_F(NoLoad, NoClosureWarningLeavesTheResultsFileOnlyForEstimations) {
  make_pile(1, 1200.0, 50, 1e10, 10.0, 0.0, 2);
  soil({subgrade(0.0, 2000.0, 1000.0)});
  nodes(1);
  ctx.state.pilecase.pitermax = 1;
  for (auto [kind, levels, results] : {std::tuple{1, 0, false}, std::tuple{11, 0, false}, std::tuple{0, 1, true}}) {
    ctx.state.pilecase.anlkind = kind;
    ctx.state.pilecase.levelpts = levels;
    run(1, 0.0, 0.0, 0.0, 0.0);
    ASSERT_EQ(ev.record_count(), results ? 2 : 1) << kind;
    if (results) { EXPECT_EQ(ev.record_channel(1), kResults); }
    EXPECT_EQ(ev.record_channel(results ? 2 : 1), kRuntime);
  }
}

}  // namespace llp_test
}  // namespace llptest
