// The cap iteration on real piles: four vertical piles with pinned heads at the corners
// of a 72 in square in one soft-clay layer, each on a linear user load-settlement curve
// of 1e5 lb/in. A vertical load of 2e5 lb at the origin settles the cap by
// 2e5 / (4 x 1e5) = 0.5 in without tilt or lateral movement (symmetry).
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "analysis/capsolve.hpp"
#include "model/channels.hpp"
#include "model/codes.hpp"
#include "pile/llp_fixture.hpp"
#include "pile/pile_fixture.hpp"

namespace llptest {
namespace {

namespace fch = trelk::model::fch;
namespace frec = trelk::model::frec;

class CapOnPiles : public LlpFixture {
 protected:
  void SetUp() override {
    LlpFixture::SetUp();
    ASSERT_TRUE(trelk::testutil::open_channels(ctx, dir_, {fch::ITERTRACE}, ".out"));
    ctx.workdir = dir_;
    ctx.filenames.records(frec::WARNSCRATCH) = "warn.scr";
    ctx.filenames.records(frec::PROGRESSFILE) = "progress.txt";
    ctx.filenames.records(frec::STOPFILE) = "stop.txt";
    ctx.threadctl.procs = [] { return 4; };
    soil({Layer{0.0, 3000.0, trelk::model::soilcode::kSoftClay, 3.0, 0.04, 0.02}});
    piletest::add_user_ls_curve(ctx, {{-10.0, -1e6}, {0.0, 0.0}, {10.0, 1e6}});
    piletest::add_user_tr_curve(ctx, {{-1.0, -1e9}, {0.0, 0.0}, {1.0, 1e9}});
    const double y[4] = {36.0, -36.0, 36.0, -36.0};
    const double z[4] = {36.0, 36.0, -36.0, -36.0};
    for (int p = 1; p <= 4; ++p) {
      make_pile(p, 600.0, 40, 1e10, 10.0, 0.0, 1);
      ctx.arrays.PILEY(p) = y[p - 1];
      ctx.arrays.PILEZ(p) = z[p - 1];
      ctx.arrays.PILELSUSER(p) = ctx.arrays.PILETRUSER(p) = 1;
    }
    ctx.numconst.npiles = 4;
    ctx.numconst.grpopt = 0;
    auto& c = ctx.capctl;
    c.CAPTOL = 1e-4;
    c.STEPFIRST = 1.0;
    c.STEPMIN = 0.01;
    c.CAPITMAX = 50;
    ctx.runcount.caseno = 1;
    ctx.runcount.ncases = 1;
    ctx.stepctl.PTCOUNT = ctx.stepctl.PTINDEX = 1;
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

}  // namespace
}  // namespace llptest
