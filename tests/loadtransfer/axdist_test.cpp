// Axial load distribution of one pile inside the cap iteration: AXCURVES, AXSOLVE, AXDIST.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/status.hpp"
#include "loadtransfer/axdist.hpp"
#include "lt_fixture.hpp"

using namespace trelk::loadtransfer;
using lttest::Layer;
using Branch = trelk::model::FixedArray<double, 1, kBranchPoints>;

namespace {

constexpr double sp(double x) { return static_cast<double>(static_cast<float>(x)); }

struct Dist {
  int status = 0;
  int passes = 0;
  NodeSlots mv, ld;
};

class Axdist : public lttest::LtFiles {
 protected:
  void SetUp() override {
    LtFiles::SetUp();
    ASSERT_TRUE(ctx.run.arrays.PILELSUSER.allocate(ctx.run.alloc, 8));
    scratch = std::make_unique<AxialScratch>();
  }

  // The three routines in the order the axial response calls them, without looking at
  // the status in between.
  Dist run(int pile, int property, double d) {
    Dist r;
    AXCURVES(ctx, pile, property, d, r.status, *scratch);
    AXSOLVE(ctx, pile, property, d, r.status, *scratch);
    AXDIST(ctx, pile, property, d, r.status, *scratch, r.mv, r.ld);
    r.passes = scratch->passes;
    return r;
  }

  // Both branches of generated curve k of `property` at the position of `pile`.
  void generate(int property, int k, int pile) {
    for (int t = 1; t <= 4; ++t) tab(t, k, 10) = 0.0;
    int st = 0, np = 0;
    Branch loads, moves;
    AXIALLS(ctx, property, 1, k, pile, st, np, loads, moves);
    ASSERT_EQ(st, 0);
    AXIALLS(ctx, property, 2, k, pile, st, np, loads, moves);
    ASSERT_EQ(st, 0);
    ctx.run.arrays.PILELSUSER(pile) = -k;
  }

  double& tab(int table, int k, int col) {
    auto& a = ctx.run.arrays;
    switch (table) {
      case 1: return a.AXTRCURV1(k, col);
      case 2: return a.AXTRCURV2(k, col);
      case 3: return a.AXTRCURV3(k, col);
      default: return a.AXTRCURV4(k, col);
    }
  }

  // A top layer of practically no friction (code 12, FMAX 1e-11) reaching `top_bottom`,
  // over a soft clay with the maximum side friction, tip resistance and e50 given.
  void two_layer_soil(double top_bottom) {
    Layer top{0.0, top_bottom, 12};
    top.gamma = 0.03;
    top.fmax = 1e-11;
    Layer clay{top_bottom, 3000.0, 1};
    clay.gamma = 0.03;
    clay.c = 10.0;
    clay.e50 = 0.01;
    clay.fmax = 2.0;
    clay.qmax = 90.0;
    lttest::set_soil(ctx, {top, clay});
  }

  std::unique_ptr<AxialScratch> scratch;
};

// Driven pile, L 600 in, 20 increments of 30 in, D 24 in, p 75 in, AE 3e8 lb.
constexpr double kL = 600.0, kDl = 30.0, kP = 75.0, kAE = 100.0 * 3e6;
constexpr int kN = 20;

void driven_pile(trelk::RunContext& ctx) {
  lttest::set_piletype(ctx, 1, 1, kL, kN, {{kL, 24.0, kP, 100.0, 3e6}});
}

}  // namespace

TEST_F(Axdist, FrictionlessPileCarriesTheTipLoadToTheHead) {
  // Code 12 everywhere with FMAX 1e-11: only nodes 1 and 2 carry the token 1e-6, which
  // adds at most 1e-6 x p x dl = 2.3e-3 lb over the top two segments.
  Layer l{0.0, 3000.0, 12};
  l.gamma = 0.03;
  l.fmax = 1e-11;
  l.qmax = 1e5;
  lttest::set_soil(ctx, {l});
  driven_pile(ctx);
  set_pile(1, 0.0, 0.0);
  generate(1, 1, 1);

  // The sand-like driven tip: q = Qtip sqrt(w / wref), wref = 0.05 x 24, linear between
  // the ten points and extended beyond the last.
  auto tip_load = [](double qtip, double v) {
    const double w[10] = {0, 0.0001, 0.005, 0.01, 0.05, 0.1, 0.2, 0.4, 0.8, 5.0};
    const double wref = sp(0.05) * 24.0;
    int i = 1;
    while (i < 9 && sp(w[i]) < v) ++i;
    const double wa = sp(w[i - 1]), wb = sp(w[i]);
    const double qa = qtip * std::sqrt(wa / wref), qb = qtip * std::sqrt(wb / wref);
    return qa + (v - wa) * (qb - qa) / (wb - wa);
  };
  struct Case {
    double d, qtip;
  };
  // Compression (tip area 100) and pull-out (tip area 1e-4).
  for (const Case c : {Case{0.03, 100.0 * 1e5}, Case{0.8, 100.0 * 1e5}, Case{-0.03, sp(1e-4) * 1e5},
                       Case{-0.6, sp(1e-4) * 1e5}}) {
    Dist r = run(1, 1, c.d);
    ASSERT_EQ(r.status, 0) << c.d;
    const double s = c.d > 0 ? 1.0 : -1.0;
    const double v = s * r.mv(kN + 4);  // tip movement found, as a magnitude
    ASSERT_GT(v, 0.0);
    const double TL = tip_load(c.qtip, v);
    EXPECT_NEAR(s * r.ld(kN + 4), TL, 1e-9 * TL) << c.d;
    for (int k = 0; k <= kN; ++k) {
      EXPECT_NEAR(s * r.ld(k + 4), TL, 2.5e-3) << c.d << " node " << k;
      const double expect = v + TL * (kL - k * kDl) / kAE;
      EXPECT_NEAR(s * r.mv(k + 4), expect, 1e-9 * (1.0 + expect)) << c.d << " node " << k;
    }
    EXPECT_NEAR(c.d, s * (v + TL * kL / kAE), 1e-3 * std::abs(c.d)) << c.d;
    EXPECT_EQ(ctx.state.pilestatus.solvstat, 0);
  }
}

TEST_F(Axdist, TabulatedHeadMovementsReproduceTheLoadSettlementTables) {
  // The top 75 in (2.5 increments) carry practically no friction, so the token maximum
  // and the ground-line position of nodes 1 and 2 change nothing: a tabulated head
  // movement gives back the tabulated head load and tip movement in one pass.
  two_layer_soil(2.5 * kDl);
  driven_pile(ctx);
  set_pile(1, 0.0, 0.0);
  generate(1, 1, 1);
  for (int col : {1, 3, 6, 9, 11, 14, 17, 19}) {
    const double d = tab(4, 1, col);
    Dist r = run(1, 1, d);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.passes, 1) << col;
    EXPECT_NEAR(r.ld(4), tab(3, 1, col), 1e-6 * std::abs(tab(3, 1, col))) << col;
    EXPECT_NEAR(r.mv(kN + 4), tab(2, 1, col), 1e-6 * std::abs(tab(2, 1, col))) << col;
    EXPECT_NEAR(r.ld(kN + 4), tab(1, 1, col), 1e-6 * std::abs(tab(1, 1, col))) << col;
    EXPECT_NEAR(r.mv(4), d, 1e-6 * std::abs(d)) << col;
  }
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 0);
  EXPECT_EQ(text(lttest::kRuntime), "");
}

TEST_F(Axdist, FrictionUpToTheGroundLineLosesOneIncrement) {
  // A uniform plateau: API clay shape (user p-y code, driven pile, D 1 in) flat at 0.8
  // tmax from 0.02 in on. The load-settlement analysis carries t p L; the distribution,
  // whose nodes 1 and 2 sit at the ground line with the token maximum, t p (L - dl).
  Layer l{0.0, 3000.0, 5};
  l.gamma = 0.03;
  l.fmax = 5.0;
  l.qmax = 100.0;
  lttest::set_soil(ctx, {l});
  const double p = 40.0, L = 600.0, dl = 20.0;
  lttest::set_piletype(ctx, 1, 1, L, 30, {{L, 1.0, p, 50.0, 4e6}});
  set_pile(1, 0.0, 0.0);
  generate(1, 1, 1);
  const double t = sp(0.8) * 5.0;
  for (int col = 15; col <= 19; ++col) EXPECT_NEAR(tab(3, 1, col) - tab(1, 1, col), t * p * L, 1e-6 * t * p * L);

  const double d = 0.5 * (tab(4, 1, 16) + tab(4, 1, 17));
  Dist r = run(1, 1, d);
  ASSERT_EQ(r.status, 0);
  const double v = r.mv(30 + 4), TL = r.ld(30 + 4);
  EXPECT_GT(v, 0.05);
  EXPECT_NEAR(r.ld(4), TL + t * p * (L - dl), 1e-6 * r.ld(4));
  EXPECT_NEAR(r.mv(4), d, 1e-4 * d);
}

TEST_F(Axdist, ZeroHeadMovementEndsAfterOnePass) {
  two_layer_soil(2.5 * kDl);
  driven_pile(ctx);
  set_pile(1, 0.0, 0.0);
  generate(1, 1, 1);
  Dist r;
  r.mv.fill(7.0);
  r.ld.fill(7.0);
  AXCURVES(ctx, 1, 1, 0.0, r.status, *scratch);
  AXSOLVE(ctx, 1, 1, 0.0, r.status, *scratch);
  AXDIST(ctx, 1, 1, 0.0, r.status, *scratch, r.mv, r.ld);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(scratch->passes, 1);
  for (int k = 1; k <= trelk::model::kNodeSlots; ++k) {
    const bool node = k >= 4 && k <= kN + 4;
    EXPECT_EQ(r.mv(k), node ? 0.0 : 7.0) << k;  // other slots as the caller left them
    EXPECT_EQ(r.ld(k), node ? 0.0 : 7.0) << k;
  }
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 0);
}

TEST_F(Axdist, BeyondTheTablesOnePassAtTheEndPoint) {
  two_layer_soil(2.5 * kDl);
  driven_pile(ctx);
  set_pile(1, 0.0, 0.0);
  generate(1, 1, 1);
  for (int col : {1, 19}) {
    Dist r = run(1, 1, 10.0 * tab(4, 1, col));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.passes, 1);
    EXPECT_EQ(r.mv(kN + 4), tab(2, 1, col));
    EXPECT_NEAR(r.ld(4), tab(3, 1, col), 1e-6 * std::abs(tab(3, 1, col)));
    EXPECT_NEAR(r.mv(4), tab(4, 1, col), 1e-6 * std::abs(tab(4, 1, col)));
  }
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 0);  // a single pass is not a failed search
}

TEST_F(Axdist, SearchThatDoesNotConvergeStopsAfter26Passes) {
  two_layer_soil(2.5 * kDl);
  driven_pile(ctx);
  set_pile(1, 0.0, 0.0);
  // Tables that claim a pile ten times as compressible as it is: every pass falls short
  // of d, the bracket closes on its upper tip movement and never reaches d.
  ctx.run.arrays.PILELSUSER(1) = -1;
  for (int col = 1; col <= 19; ++col) {
    const double tm = 0.05 * (col - 10);
    tab(2, 1, col) = tm;
    tab(4, 1, col) = 10.0 * tm;
  }
  const double d = 0.42;
  Dist r = run(1, 1, d);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.passes, kAxdistMaxPasses);
  EXPECT_EQ(ctx.state.pilestatus.solvstat, kSolveStatusAxialNoConvergence);
  // The last pass stands: its tip movement lies in the bracket (0.0 .. 0.05] and its head
  // movement is still far below d.
  EXPECT_GT(r.mv(kN + 4), 0.0);
  EXPECT_LE(r.mv(kN + 4), 0.05);
  EXPECT_LT(r.mv(4), 0.5 * d);
  EXPECT_EQ(text(lttest::kRuntime), "");
  EXPECT_EQ(text(lttest::kResults), "");

  // A stored 1 (a failed pile) is not hidden by the 4.
  ctx.state.pilestatus.solvstat = 1;
  run(1, 1, d);
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 1);
}

TEST_F(Axdist, SolverStatusCombination) {
  struct Case {
    int before, raised, after;
  };
  for (const Case c : {Case{0, 4, 4}, Case{1, 4, 1}, Case{5, 4, 5}, Case{4, 4, 4}, Case{4, 1, 1}, Case{4, 5, 5},
                       Case{0, 5, 5}, Case{1, 5, 1}}) {
    ctx.state.pilestatus.solvstat = c.before;
    raise_solver_status(ctx, c.raised);
    EXPECT_EQ(ctx.state.pilestatus.solvstat, c.after) << c.before << " " << c.raised;
  }
}

TEST_F(Axdist, EachPileStartsFromItsOwnCurve) {
  // One property, two generated curves at different head positions: pile 1 with its head
  // at 0, pile 2 with its head 300 in lower. Their tables differ; each pile's
  // distribution starts from its own row (and so needs one pass).
  two_layer_soil(300.0 + 2.5 * kDl);
  driven_pile(ctx);
  set_pile(1, 0.0, 0.0);
  set_pile(2, 300.0, 0.0);
  generate(1, 1, 1);
  generate(1, 2, 2);
  EXPECT_GT(std::abs(tab(3, 2, 16) - tab(3, 1, 16)), 0.1 * tab(3, 1, 16));
  for (int pile : {1, 2}) {
    for (int col : {4, 16}) {
      Dist r = run(pile, 1, tab(4, pile, col));
      ASSERT_EQ(r.status, 0);
      EXPECT_EQ(r.passes, 1) << pile << " " << col;
      EXPECT_NEAR(r.ld(4), tab(3, pile, col), 1e-6 * std::abs(tab(3, pile, col))) << pile << " " << col;
    }
  }
}

TEST_F(Axdist, ParallelPilesBitwiseEqualToOneThread) {
  two_layer_soil(2.5 * kDl);
  driven_pile(ctx);
  for (int p = 1; p <= 8; ++p) set_pile(p, 0.0, 0.0);
  generate(1, 1, 1);
  for (int p = 2; p <= 8; ++p) ctx.run.arrays.PILELSUSER(p) = -1;
  constexpr int kEvals = 64;
  struct Out {
    int status = 0, passes = 0;
    NodeSlots mv, ld;
  };
  auto d_of = [](int i) { return 0.04 * (i - kEvals / 2) + 0.0013 * i; };
  auto one = [&](int i, AxialScratch& s, Out& o) {
    const int pile = 1 + i % 8;
    AXCURVES(ctx, pile, 1, d_of(i), o.status, s);
    AXSOLVE(ctx, pile, 1, d_of(i), o.status, s);
    AXDIST(ctx, pile, 1, d_of(i), o.status, s, o.mv, o.ld);
    o.passes = s.passes;
  };
  std::vector<Out> serial(kEvals), parallel(kEvals);
  for (int i = 0; i < kEvals; ++i) one(i, *scratch, serial[i]);
#pragma omp parallel num_threads(4)
  {
    auto s = std::make_unique<AxialScratch>();
#pragma omp for schedule(static)
    for (int i = 0; i < kEvals; ++i) one(i, *s, parallel[i]);
  }
  int multi = 0;
  for (int i = 0; i < kEvals; ++i) {
    EXPECT_EQ(serial[i].status, 0);
    EXPECT_EQ(parallel[i].passes, serial[i].passes) << i;
    EXPECT_EQ(std::memcmp(&parallel[i].mv, &serial[i].mv, sizeof(NodeSlots)), 0) << i;
    EXPECT_EQ(std::memcmp(&parallel[i].ld, &serial[i].ld, sizeof(NodeSlots)), 0) << i;
    multi += serial[i].passes > 1;
  }
  EXPECT_GT(multi, kEvals / 2);  // the searches did iterate
}

TEST_F(Axdist, SegmentThatDoesNotSettleKeepsItsLastTrial) {
  // A negative maximum side friction (code 12 keeps the value given) makes the trial
  // movement of a segment jump between the curve and the region before its first point:
  // it never settles. The march takes the last trial and goes on; the evaluation ends
  // with solver status 4, no message and no run status.
  Layer l{0.0, 3000.0, 12};
  l.gamma = 0.03;
  l.fmax = -50.0;
  l.qmax = 100.0;
  lttest::set_soil(ctx, {l});
  lttest::set_piletype(ctx, 1, 1, kL, kN, {{kL, 24.0, kP, 100.0, 1e4}});  // a soft pile
  set_pile(1, 0.0, 0.0);
  ctx.run.arrays.PILELSUSER(1) = -1;
  for (int col = 1; col <= 19; ++col) {
    tab(2, 1, col) = 0.01 * (col - 10);
    tab(4, 1, col) = 0.011 * (col - 10);
  }
  Dist r = run(1, 1, 0.033);
  EXPECT_EQ(r.status, 0);
  // The work stays within the bounds: at most kAxdistMaxPasses passes, and in the last
  // march every segment took at most kMarchMaxTrials trials, the unsettled one all of them.
  EXPECT_GE(r.passes, 1);
  EXPECT_LE(r.passes, kAxdistMaxPasses);
  EXPECT_NE(scratch->mr.failed_segment, 0);
  EXPECT_GE(scratch->mr.trials, kMarchMaxTrials);
  EXPECT_LE(scratch->mr.trials, kN * kMarchMaxTrials);
  EXPECT_EQ(ctx.state.pilestatus.solvstat, kSolveStatusAxialNoConvergence);
  for (int k = 4; k <= kN + 4; ++k) {
    EXPECT_TRUE(std::isfinite(r.mv(k)));
    EXPECT_TRUE(std::isfinite(r.ld(k)));
  }
  EXPECT_NE(r.mv(4), 0.0);  // the march reached the head
  EXPECT_EQ(text(lttest::kRuntime), "");
}

TEST_F(Axdist, CodeAbove14UsesTheClayShapes) {
  // A layer of code 15 with the friction and tip resistance given: driven-pile clay side
  // curves and a sand-like tip; the distribution is defined and matches the tables.
  Layer top{0.0, 2.5 * kDl, 12};
  top.gamma = 0.03;
  top.fmax = 1e-11;
  Layer odd{2.5 * kDl, 3000.0, 15};
  odd.gamma = 0.03;
  odd.fmax = 2.0;
  odd.qmax = 90.0;
  lttest::set_soil(ctx, {top, odd});
  driven_pile(ctx);
  set_pile(1, 0.0, 0.0);
  generate(1, 1, 1);
  // At and beyond 10 in of movement every driven-pile clay curve sits at 0.93 tmax.
  Dist r = run(1, 1, tab(4, 1, 16));
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.passes, 1);
  EXPECT_NEAR(r.ld(4), tab(3, 1, 16), 1e-6 * tab(3, 1, 16));
  const TzCurve& c = scratch->nodes.curve(kN + 1);
  EXPECT_EQ(c.z(10), 10.0);
  EXPECT_EQ(c.t(10), sp(0.93) * 2.0);
}

TEST_F(Axdist, TipStatusEndsTheSequenceWithZeros) {
  // A driven pile in soft clay without cohesion at the tip: status 33 with its warning
  // from AXSOLVE; AXDIST leaves the caller's zeros.
  Layer l{0.0, 3000.0, 1};
  l.gamma = 0.03;
  l.e50 = 0.01;
  l.fmax = 1.0;
  lttest::set_soil(ctx, {l});
  driven_pile(ctx);
  set_pile(1, 0.0, 0.0);
  ctx.run.arrays.PILELSUSER(1) = -1;
  Dist r = run(1, 1, 0.1);
  EXPECT_EQ(r.status, 33);
  for (int k = 1; k <= trelk::model::kNodeSlots; ++k) {
    EXPECT_EQ(r.mv(k), 0.0);
    EXPECT_EQ(r.ld(k), 0.0);
  }
  const std::string warn =
      "\n                             **** WARNING ****\n"
      "     THE VALUE OF COHESION AT TIP OF PILE IS EQUAL TO ZERO, LS CURVE\n";
  EXPECT_EQ(text(lttest::kResults), warn);
  EXPECT_EQ(text(lttest::kRuntime), warn);
}

TEST_F(Axdist, TipE50DefaultWhateverTheCode) {
  // Vuggy limestone (code 6) has no e50 default in the load-settlement analysis (status
  // 32 there); the distribution takes the soft-clay default for every code.
  Layer l{0.0, 3000.0, 6};
  l.gamma = 0.03;
  l.c = 10.0;
  lttest::set_soil(ctx, {l});
  driven_pile(ctx);
  set_pile(1, 0.0, 0.0);
  int st = 0;
  AXCURVES(ctx, 1, 1, 0.1, st, *scratch);
  AXSOLVE(ctx, 1, 1, 0.1, st, *scratch);
  EXPECT_EQ(st, 0);
  // Clay-like driven tip: W = 8 Dtip e50 is the ninth point; Qtip = 9 c A.
  EXPECT_EQ(scratch->tip.q(9), 9.0 * 10.0 * 100.0);
  EXPECT_GT(scratch->tip.w(9), 0.0);
}

TEST_F(Axdist, NodesOneAndTwoAtTheGroundLine) {
  // Head 120 in above the ground line: AXCURVES places the nodes down from the head,
  // AXSOLVE moves nodes 1 and 2 to the ground line.
  two_layer_soil(500.0);
  driven_pile(ctx);
  set_pile(1, 0.0, 120.0);
  int st = 0;
  AXCURVES(ctx, 1, 1, 0.1, st, *scratch);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(scratch->nodes.x(2), kDl);
  EXPECT_EQ(scratch->nodes.count, kN + 1);
  AXSOLVE(ctx, 1, 1, 0.1, st, *scratch);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(scratch->nodes.x(1), 120.0);
  EXPECT_EQ(scratch->nodes.x(2), 120.0);
  EXPECT_EQ(scratch->nodes.x(3), 2 * kDl);
  // Nodes above the ground line have no friction; nodes 1 and 2 of a pile whose head is
  // at the ground line take the token maximum.
  EXPECT_EQ(scratch->nodes.tmax(3), 0.0);
  set_pile(1, 0.0, 0.0);
  Layer l{0.0, 3000.0, 12};
  l.gamma = 0.03;
  l.fmax = 2.0;
  l.qmax = 90.0;
  lttest::set_soil(ctx, {l});
  AXCURVES(ctx, 1, 1, 0.1, st, *scratch);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(scratch->nodes.tmax(1), sp(1e-6));
  EXPECT_EQ(scratch->nodes.tmax(2), sp(1e-6));
  EXPECT_EQ(scratch->nodes.tmax(3), 2.0);
}

TEST_F(Axdist, TipCapacityRules) {
  // One uniform layer from the surface (gamma' 0.04), the tip 240 in below the ground.
  struct Case {
    int kind, code;
    double c, phi_deg, qmax, area;
    int code_after;
    double expected;
  };
  const double nq30 = 20.0 + (sp(57.296) * 30.0 * 3.141592653589793 / 180.0 - 30.0) * 4.0;
  const double sand30 = 0.04 * 240.0 * nq30 * 2.0;
  const std::vector<Case> cases = {
      {1, 1, 10.0, 0.0, 0.0, 2.0, 3, 180.0},          // clay: 9 c A
      {1, 1, 10.0, 0.0, 50.0, 2.0, 3, 100.0},         // the value given
      {1, 4, 0.0, 30.0, 0.0, 2.0, 4, sand30},         // driven sand: gamma z Nq A
      {1, 7, 5.0, 30.0, 0.0, 2.0, 7, sand30},         // no cohesion term
      {1, 12, 0.0, 30.0, 0.0, 2.0, 12, sand30},       // code 12 keeps the sand estimate
      {1, 15, 0.0, 30.0, 0.0, 2.0, 15, sand30},       // codes above 14 likewise
      {1, 5, 10.0, 30.0, 0.0, 2.0, 5, 180.0},         // then 9 c A for 5, 6, 9, 11
      {1, 9, 10.0, 30.0, 7.0, 2.0, 9, 14.0},          // or the value given
      {1, 4, 0.2, 0.0, 0.0, 2.0, 3, 9.0 * 0.2 * 2.0},  // cohesive: taken as clay
      {2, 4, 0.0, 25.0, 0.0, 2.0, 4, sp(0.1)},         // drilled, loose: 0.1 itself
      {2, 4, 0.0, 32.0, 0.0, 2.0, 4, sp(222.2) * 2.0},
      {2, 4, 0.0, 40.0, 0.0, 2.0, 4, sp(555.56) * 2.0},
  };
  for (const Case& k : cases) {
    Layer l{0.0, 3000.0, k.code};
    l.gamma = 0.04;
    l.c = k.c;
    l.phi_deg = k.phi_deg;
    l.qmax = k.qmax;
    lttest::set_soil(ctx, {l});
    int code = k.code, st = 0;
    const double q = axdist_tip_capacity(ctx, k.kind, code, 240.0, 240.0, k.area, k.c,
                                         k.phi_deg * 3.141592653589793 / 180.0, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(code, k.code_after) << k.kind << " " << k.code;
    EXPECT_NEAR(q, k.expected, 1e-9 * k.expected) << k.kind << " " << k.code << " " << k.phi_deg;
  }
}

TEST_F(Axdist, PileWithoutGeneratedCurveIsRefused) {
  two_layer_soil(3000.0);
  driven_pile(ctx);
  set_pile(1, 0.0, 0.0);
  ctx.run.arrays.PILELSUSER(1) = 3;  // a user curve
  Dist r = run(1, 1, 0.1);
  EXPECT_EQ(r.status, trelk::kStatusInputError);
  EXPECT_NE(text(lttest::kRuntime).find("PILE 1 HAS NO GENERATED LOAD-SETTLEMENT CURVE"), std::string::npos);
}

TEST_F(Axdist, NewtonStepOnTheCentralDifference) {
  // A frictionless drilled shaft whose tip curve is a straight line between 0.24 and
  // 0.36 in and beyond 0.36 in: the head movement is affine in the tip movement there, so
  // the Newton step of the first pass lands on the answer and the second pass converges.
  // The tables are made up so that the first pass misses and the straight line through
  // the bracket does not hit: only the Newton step (with its sign for pull-out) ends the
  // search in two passes.
  Layer l{0.0, 3000.0, 12};
  l.gamma = 0.03;
  l.fmax = 1e-11;
  l.qmax = 1200.0;
  lttest::set_soil(ctx, {l});
  lttest::set_piletype(ctx, 1, 2, kL, kN, {{kL, 24.0, kP, 100.0, 3e6}});
  set_pile(1, 0.0, 0.0);
  ctx.run.arrays.PILELSUSER(1) = -1;
  for (int col = 1; col <= 19; ++col) {
    const double tm = 0.05 * (col - 10);
    tab(2, 1, col) = tm;
    tab(4, 1, col) = col < 10 ? tm + 0.01 : 1.4 * tm;
  }
  tab(4, 1, 10) = 0.0;
  for (double d : {0.36, -0.37}) {
    Dist r = run(1, 1, d);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.passes, 2) << d;
    EXPECT_NEAR(r.mv(4), d, 1e-8) << d;
  }
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 0);
}

TEST(AxialMarch, KeepLastTrialGoesOnToTheHead) {
  // A sharp peak with no friction beyond it: the lowest segment never settles. With
  // keep_last_trial the march takes its last trial and reaches the head; without it the
  // march stops at that segment.
  auto nodes = std::make_unique<CurveSet>();
  auto sl = std::make_unique<SectionList>();
  auto r = std::make_unique<MarchResult>();
  TzCurve c;
  c.z(2) = 0.001;
  c.t(2) = 1e6;
  for (int i = 3; i <= 10; ++i) c.z(i) = 0.002 * i;
  nodes->count = 5;
  for (int j = 1; j <= 5; ++j) {
    nodes->x(j) = 100.0 * (j - 1);
    nodes->curve(j) = c;
  }
  sl->count = 2;
  sl->dist(2) = 400.0;
  sl->perim(1) = sl->perim(2) = 10.0;
  sl->ae(1) = sl->ae(2) = 1e7;
  const MarchGeometry g{4, 400.0, 400.0, 100.0, 100.0, 0.0};
  EXPECT_FALSE(axial_march(*nodes, *sl, g, 0.0, 0.001, *r));
  EXPECT_EQ(r->segments, 0);
  EXPECT_FALSE(axial_march(*nodes, *sl, g, 0.0, 0.001, *r, true));
  EXPECT_EQ(r->failed_segment, 1);
  EXPECT_EQ(r->segments, 4);
  EXPECT_TRUE(std::isfinite(r->move(1)));
  EXPECT_GE(r->move(1), 0.001);
  // A settling march is unchanged by the flag.
  nodes->curve(1) = nodes->curve(2) = nodes->curve(3) = nodes->curve(4) = nodes->curve(5) = TzCurve{};
  EXPECT_TRUE(axial_march(*nodes, *sl, g, 50.0, 0.01, *r, true));
  EXPECT_EQ(r->failed_segment, 0);
  EXPECT_NEAR(r->move(1), 0.01 + 50.0 * 400.0 / 1e7, 1e-15);
}
