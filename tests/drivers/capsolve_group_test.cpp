// The cap iteration on real piles: four vertical piles with pinned heads at the corners
// of a 72 in square in one soft-clay layer, each on a linear user load-settlement curve
// of 1e5 lb/in. A vertical load of 2e5 lb at the origin settles the cap by
// 2e5 / (4 x 1e5) = 0.5 in without tilt or lateral movement (symmetry).
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "drivers/capsolve.hpp"
#include "model/channels.hpp"
#include "model/codes.hpp"
#include "pile/llp_fixture.hpp"
#include "pile/pile_fixture.hpp"
#include "run/inputedit.hpp"

namespace llptest {
namespace {

namespace fch = trelk::model::fch;
namespace frec = trelk::model::frec;

class CapOnPiles : public LlpFixture {
 protected:
  void SetUp() override {
    LlpFixture::SetUp();
    ASSERT_TRUE(trelk::testutil::open_channels(ctx, dir_, {fch::ITERTRACE}, ".out"));
    ctx.run.workdir = dir_;
    ctx.run.filenames.records(frec::WARNSCRATCH) = "warn.scr";
    ctx.run.filenames.records(frec::PROGRESSFILE) = "progress.txt";
    ctx.run.filenames.records(frec::STOPFILE) = "stop.txt";
    ctx.seams.procs = [] { return 4; };
    soil({Layer{0.0, 3000.0, trelk::model::soilcode::kSoftClay, 3.0, 0.04, 0.02}});
    piletest::add_user_ls_curve(ctx, {{-10.0, -1e6}, {0.0, 0.0}, {10.0, 1e6}});
    piletest::add_user_tr_curve(ctx, {{-1.0, -1e9}, {0.0, 0.0}, {1.0, 1e9}});
    const double y[4] = {36.0, -36.0, 36.0, -36.0};
    const double z[4] = {36.0, 36.0, -36.0, -36.0};
    for (int p = 1; p <= 4; ++p) {
      make_pile(p, 600.0, 40, 1e10, 10.0, 0.0, 1);
      ctx.run.arrays.PILEY(p) = y[p - 1];
      ctx.run.arrays.PILEZ(p) = z[p - 1];
      ctx.run.arrays.PILELSUSER(p) = ctx.run.arrays.PILETRUSER(p) = 1;
    }
    ctx.run.numconst.npiles = 4;
    ctx.run.numconst.grpopt = 0;
    auto& c = ctx.state.capctl;
    c.CAPTOL = 1e-4;
    c.STEPFIRST = 1.0;
    c.STEPMIN = 0.01;
    c.CAPITMAX = 50;
    ctx.state.casecount.caseno = 1;
    edit_input(ctx).runcount.ncases = 1;
    ctx.state.stepctl.PTCOUNT = ctx.state.stepctl.PTINDEX = 1;
  }
};

TEST_F(CapOnPiles, VerticalLoadSettlesTheCapByLoadOverStiffness) {
  std::array<double, 6> load{2e5, 0, 0, 0, 0, 0}, ptload{}, ptdisp{};
  std::array<double, 3> ptcoord{};
  std::array<int, 6> flags{1, 1, 1, 1, 1, 1};
  trelk::analysis::CapLoopState st;
  int status = 0;
  int iterations_per_step = 0;
  trelk::analysis::CapGroup g = trelk::analysis::pile_group();
  auto force = g.force;
  g.force = [&](trelk::RunContext& c, trelk::analysis::CapVec F, trelk::analysis::CapVecIn u, int& s) {
    iterations_per_step = st.i;
    force(c, F, u, s);
  };
  ASSERT_TRUE(trelk::analysis::capsolve_loop(ctx, st, 0, status, load, ptload, ptdisp, ptcoord, flags, g));
  ASSERT_EQ(status, 0) << text(kRuntime);
  EXPECT_EQ(st.SSTOP, 1);
  EXPECT_EQ(iterations_per_step, 2);
  EXPECT_EQ(st.i, 2);
  EXPECT_NEAR(st.u[0], 0.5, 1e-4 * 0.5);
  for (int k = 1; k < 3; ++k) EXPECT_NEAR(st.u[k], 0.0, 1e-9) << k;
  for (int k = 3; k < 6; ++k) EXPECT_NEAR(st.u[k], 0.0, 1e-11) << k;
  // Equilibrium: the group force balances the load.
  EXPECT_NEAR(st.F[0], -2e5, 2e5 * 1e-4);
}

// Group factors by the direction of movement (option 1) on the four piles moved to 36 in
// apart (3.6 diameters: the factors fall below 1 and depend on the sense of movement), on
// an elastic subgrade, under a lateral load along Y and Z, with the soil moving 0.02 in
// along the piles' local y. No iteration up to 11 is tested while the movement is ramped,
// so from iteration 11 the twelve evaluations of the group's numerical tangent are added
// to the piles' tangent. The converged cap balances the load, and the reduced soil resistance
// lets the cap move farther than with no group factors. The iteration counts are recorded.
TEST_F(CapOnPiles, GroupFactorsByDirectionWithTheGroupTangent) {
  ctx.run.anlctl.model = 3;
  ctx.state.capctl.CAPTOL = 1e-6;
  soil({subgrade(0.0, 3000.0, 1000.0)});
  auto& A = ctx.run.arrays;
  for (int p = 1; p <= 4; ++p) {
    A.PILEY(p) /= 2.0;
    A.PILEZ(p) /= 2.0;
    A.PILESMVFLG(p) = 2;
    A.NDSMOV3(p, 1) = 0.0;
    A.NDSMOV3(p, 2) = 600.0;
    A.NDSMOV1(p, 1) = A.NDSMOV1(p, 2) = 0.02;
  }
  struct Run {
    trelk::analysis::CapLoopState st;
    int evals = 0;
    std::array<double, 6> load{2e5, 1e4, -1e4, 0, 0, 0};
  };
  auto solve = [&](int option) {
    ctx.run.numconst.grpopt = option;
    for (int p = 1; p <= 4; ++p) A.PFACTP1(p) = A.PFACTY1(p) = 1.0;
    Run r;
    std::array<double, 6> ptload{}, ptdisp{};
    std::array<double, 3> ptcoord{};
    std::array<int, 6> flags{1, 1, 1, 1, 1, 1};
    int status = 0;
    trelk::analysis::CapGroup g = trelk::analysis::pile_group();
    auto force = g.force;
    g.force = [&](trelk::RunContext& c, trelk::analysis::CapVec F, trelk::analysis::CapVecIn u, int& s) {
      ++r.evals;
      force(c, F, u, s);
    };
    EXPECT_TRUE(trelk::analysis::capsolve_loop(ctx, r.st, 0, status, r.load, ptload, ptdisp, ptcoord, flags, g));
    EXPECT_EQ(status, 0) << text(kRuntime);
    EXPECT_EQ(r.st.SSTOP, 1);
    EXPECT_EQ(r.st.step, 1);
    // Forces to 1e-6 of the vertical load; moments to the same force at the farthest pile
    // head, 18 sqrt(2) in from the origin (a rotation increment below the pile tolerance
    // over that distance ends the iteration).
    for (int k = 0; k < 6; ++k) {
      const double arm = k < 3 ? 1.0 : 18.0 * std::sqrt(2.0);
      EXPECT_NEAR(r.st.F[k] + r.load[k], 0.0, 1e-6 * 2e5 * arm) << k;
    }
    return r;
  };
  const Run plain = solve(0);
  const Run mixed = solve(1);
  EXPECT_EQ(plain.st.i, 12);
  EXPECT_EQ(plain.evals, 12 + 1);  // and the balance of the accepted state
  // Recorded: from iteration 11 the tangent counts the piles' stiffness twice (the piles'
  // tangent plus the group's), which about halves the Newton steps, each from the 11th with
  // the twelve evaluations of the group tangent. The small rotation (no moment is applied)
  // converges by halves too, and the step ends at iteration 21, whose rotation increment
  // (3.0e-9 rad) moves no pile head by the pile tolerance (1e-7 in over 18 sqrt(2) in is
  // 3.9e-9 rad), while its ratio to the step's rotation is still 5e-5.
  EXPECT_EQ(mixed.st.i, 21);
  EXPECT_EQ(mixed.evals, 21 + 12 * (21 - 10) + 1);
  for (int p = 1; p <= 4; ++p) EXPECT_LT(A.PFACTP1(p), 1.0) << p;
  EXPECT_GT(std::hypot(mixed.st.u[1], mixed.st.u[2]), std::hypot(plain.st.u[1], plain.st.u[2]) * 1.001);
}

// An embedded cap on the embedded-cap member (passive mode 1): the member stands for the
// cap's face, 20 in deep from 10 in below the ground, 48 in wide, in the same soft clay.
// Its force joins the group force in the balance with the load, resists the lateral
// movement, and the cap moves less than without it.
TEST_F(CapOnPiles, EmbeddedCapMemberJoinsTheBalance) {
  ctx.run.anlctl.model = 3;
  ctx.state.capctl.CAPTOL = 1e-6;
  auto solve = [&](int embedded, trelk::analysis::CapLoopState& st, const std::array<double, 6>& load0) {
    ctx.run.anlctl.ctl(3) = embedded;
    std::array<double, 6> load = load0, ptload{}, ptdisp{};
    std::array<double, 3> ptcoord{};
    std::array<int, 6> flags{1, 1, 1, 1, 1, 1};
    int status = 0;
    EXPECT_TRUE(trelk::analysis::capsolve_loop(ctx, st, 0, status, load, ptload, ptdisp, ptcoord, flags,
                                               trelk::analysis::pile_group()));
    EXPECT_EQ(status, 0) << text(kRuntime);
    EXPECT_EQ(st.SSTOP, 1);
  };
  // The member: slot 5 (after the four piles), pile type 2 (after the one input type).
  constexpr int m = 5, type = 2;
  constexpr double x0 = 10.0, L = 20.0;
  constexpr int n = 4;
  auto& A = ctx.run.arrays;
  edit_input(ctx).arrangeinput.ntypes = 1;
  edit_input(ctx).cappassin.springs = 1;
  edit_input(ctx).cappassin.nincr = n;
  ctx.tables.capanl.capwid = 48.0;
  A.PILEX(m) = A.PILEHEADX(m) = x0;
  A.PILEBETA(m) = std::acos(-1.0) / 2;
  A.PILENROW(m) = 1.0;
  A.PFACTP1(m) = A.PFACTY1(m) = 1.0;
  A.PILEGROUND(m) = ctx.tables.soillayers.XTOP(1) - x0;
  ctx.tables.capmemgeom.headx = x0;
  ctx.tables.capmemgeom.thick = L;
  ctx.tables.piletypes.PTLENGTH(type) = L;
  ctx.tables.piletypes.PTNINC(type) = n;
  ctx.tables.piletypes.PTINCLEN(type) = L / n;

  const std::array<double, 6> load{2e5, 2e4, 0, 0, 0, 0};
  trelk::analysis::CapLoopState with, without;
  solve(0, without, load);
  solve(2, with, load);
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(with.F[k] + load[k], 0.0, 1e-5 * 2e5) << k;
    EXPECT_EQ(without.rep.last.Fc[k], 0.0);
  }
  EXPECT_LT(with.rep.last.Fc[1], 0.0);  // against the movement along +Y
  EXPECT_GT(with.u[1], 0.0);
  EXPECT_LT(with.u[1], without.u[1]);
  EXPECT_DOUBLE_EQ(with.rep.last.passive_pos, with.rep.last.Fc[5] / with.rep.last.Fc[1]);
}

}  // namespace
}  // namespace llptest
