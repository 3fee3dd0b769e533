// Group force vector and group stiffness of the spatial model: a single pile at the cap
// origin, piles that fail, and the independence of every result and file from the
// thread count.
#include "analysis/groupforce.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "core/status.hpp"
#include "kernels/ompthreads.hpp"
#include "kernels/piletrans.hpp"
#include "model/codes.hpp"
#include "pile/llp_fixture.hpp"
#include "pile/pile_fixture.hpp"
#include "pile/pileresp.hpp"

namespace llptest {
namespace groupforce_test {

using trelk::analysis::FVEC;
using trelk::analysis::STIFF;

constexpr double kEI = 1e10, kKb = 1000.0;
const std::vector<piletest::Pt> kCurve = {{-0.5, -100.0}, {-0.1, -80.0}, {0.0, 0.0}, {0.1, 50.0}, {0.4, 120.0}};

struct Outcome {
  std::array<double, 6> force{};
  std::array<double, 36> K{};
  std::vector<double> rows;
  int status = 0, solvstat = 0;
  std::array<int, 3> fail{};
  std::string warn, runtime;
};

class Group : public LlpFixture {
 protected:
  void SetUp() override {
    LlpFixture::SetUp();
    ASSERT_TRUE(trelk::testutil::open_channels(ctx, dir_, {piletest::kWarn}, ".out"));
    ctx.seams.procs = [] { return 16; };
  }

  // Pile type `type`: length L, n increments, one section.
  void type(int t, double L, int n) {
    auto& pt = ctx.tables.piletypes;
    auto& st = *ctx.tables.psecttables;
    pt.PTLENGTH(t) = L;
    pt.PTNINC(t) = n;
    pt.PTINCLEN(t) = L / n;
    pt.PTNSECT(t) = 1;
    st.SECFROM(t, 1) = 0.0;
    st.SECTO(t, 1) = L;
    st.SECFROM(t, 2) = 1.2 * L;
    for (auto* pr : {&st.SECEI1, &st.SECEI2}) pr->top(t, 1) = pr->bot(t, 1) = kEI;
    st.SECDIAM.top(t, 1) = st.SECDIAM.bot(t, 1) = 10.0;
    st.SECAREA.top(t, 1) = st.SECAREA.bot(t, 1) = 100.0;
    st.SECMOI1.top(t, 1) = st.SECMOI1.bot(t, 1) = 1000.0;
    st.SECMOI2.top(t, 1) = st.SECMOI2.bot(t, 1) = 1000.0;
  }

  // n piles of type 1 on a grid 60 in apart, fixed heads, some battered; the soil a
  // linear subgrade to 2000, then sand without a friction angle to 5000.
  void group(int n, bool curves) {
    make_pile(1, 1200.0, 40, kEI, 10.0, 0.0, 2);
    soil({subgrade(0.0, 2000.0, kKb), Layer{2000.0, 5000.0, trelk::model::soilcode::kSand, 0.0, 0.07}});
    if (curves) {
      piletest::add_user_ls_curve(ctx, kCurve);
      piletest::add_user_tr_curve(ctx, kCurve);
    }
    auto& A = ctx.run.arrays;
    for (int p = 1; p <= n; ++p) {
      if (p > 1) make_pile(p, 1200.0, 40, kEI, 10.0, 0.0, 2);
      A.PILEY(p) = 60.0 * ((p - 1) % 4) - 90.0;
      A.PILEZ(p) = 60.0 * ((p - 1) / 4) - 60.0;
      if (p % 5 == 2) A.PILEBETA(p) = 1.5707963267948966 - 0.1;
      if (p % 6 == 1) A.PILETHETA(p) = 0.3;
      A.PILELSUSER(p) = A.PILETRUSER(p) = curves ? 1 : 0;
    }
    ctx.run.numconst.npiles = n;
  }

  // Pile 3 reaches below the soil layers, pile 7 into the sand without a friction angle.
  void two_failures() {
    type(2, 6000.0, 60);
    type(3, 3000.0, 60);
    ctx.run.arrays.PILEPROP(3) = 2;
    ctx.run.arrays.PILEPROP(7) = 3;
  }

  Outcome fvec(int threads, const std::array<double, 6>& u) {
    ctx.run.ompctl.THRLIMIT = threads;
    Outcome o;
    reopen();
    FVEC(ctx, o.force, u, o.status);
    EXPECT_EQ(trelk::analysis::THREADCOUNT(ctx), std::min(threads, ctx.run.numconst.npiles));
    return collect(o);
  }

  Outcome stiff(int threads, const std::array<double, 6>& u, int iter, int flag) {
    ctx.run.ompctl.THRLIMIT = threads;
    Outcome o;
    reopen();
    const std::array<double, 6> dU{};
    STIFF(ctx, o.K, u, dU, iter, flag, o.status);
    return collect(o);
  }

  void reopen() {
    ctx.state.pilestatus.solvstat = 0;
    ctx.state.pilestatus.failcount.fill(0);
    for (int ch : {piletest::kWarn, kRuntime}) {
      ctx.run.units.close(ch);
      ASSERT_EQ(ctx.run.units.open(ch, trelk::testutil::channel_path(dir_, ch, ".out"), trelk::io::Access::Write), 0);
    }
  }

  Outcome& collect(Outcome& o) {
    o.solvstat = ctx.state.pilestatus.solvstat;
    for (int k = 1; k <= 3; ++k) o.fail[static_cast<std::size_t>(k - 1)] = ctx.state.pilestatus.failcount(k);
    for (int p = 1; p <= ctx.run.numconst.npiles; ++p) {
      for (int i = 1; i <= 6; ++i) o.rows.push_back(ctx.run.arrays.PHEADFVEC(p, i, 1));
    }
    o.warn = text(piletest::kWarn);
    o.runtime = text(kRuntime);
    return o;
  }
};

TEST_F(Group, SinglePileAtTheOriginReturnsItsReaction) {
  group(1, true);
  ctx.run.arrays.PILEY(1) = ctx.run.arrays.PILEZ(1) = ctx.run.arrays.PILETHETA(1) = 0.0;
  const std::array<double, 6> u{0.05, 0.2, -0.1, 0.05, 0.001, 0.002};
  const Outcome o = fvec(1, u);
  ASSERT_EQ(o.status, 0);
  auto w = std::make_unique<trelk::pile::PileRespScratch>();
  std::array<double, 6> r{};
  int st = 0;
  ev.reset(1);
  trelk::pile::PILERESP(ctx, 1, r, u, rot, rot, st, ev, *w, ctx.state.pilecall);
  ASSERT_EQ(st, 0);
  ASSERT_NE(r[1], 0.0);
  // The transfer of a pile at the origin is the identity up to cos(PI/2).
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(o.force[i], r[i], 1e-12 * std::abs(r[1])) << i;
}

TEST_F(Group, FailingPilesLeaveTheirRowsZeroAndTheLowestStatusStands) {
  group(10, false);
  two_failures();
  const std::array<double, 6> u{0.0, 0.1, 0.05, 0.0, 0.0, 0.0};
  for (int threads : {1, 2, 4, 8}) {
    const Outcome o = fvec(threads, u);
    EXPECT_EQ(o.status, trelk::kStatusPileBelowLayers) << threads;
    double sum = 0.0;
    for (int p = 1; p <= 10; ++p) {
      double row = 0.0;
      for (int i = 0; i < 6; ++i) row += std::abs(o.rows[static_cast<std::size_t>((p - 1) * 6 + i)]);
      if (p == 3 || p == 7) {
        EXPECT_EQ(row, 0.0) << "pile " << p;
      } else {
        EXPECT_GT(row, 0.0) << "pile " << p;
      }
      sum += o.rows[static_cast<std::size_t>((p - 1) * 6 + 1)];
    }
    EXPECT_EQ(o.force[1], sum);
  }
  // Pile 7 alone fails with its own status.
  ctx.run.arrays.PILEPROP(3) = 1;
  const Outcome o = fvec(4, u);
  EXPECT_EQ(o.status, trelk::kStatusSandZeroPhi);
  // A status already in the word stays.
  int status = 99;
  std::array<double, 6> f{};
  FVEC(ctx, f, u, status);
  EXPECT_EQ(status, 99);
}

TEST_F(Group, EveryResultAndFileIsTheSameOnAnyThreadCount) {
  group(12, true);
  two_failures();
  ctx.state.pilecall.inforce = 1;
  ctx.run.anlctl.ctl(19) = 1;
  // A twist beyond the torque curve for every vertical pile: a warning per pile.
  const std::array<double, 6> u{0.01, 0.3, -0.2, 0.5, 0.0005, -0.0004};
  const Outcome one = fvec(1, u);
  EXPECT_EQ(one.status, trelk::kStatusPileBelowLayers);
  EXPECT_GT(one.fail[2], 3);
  EXPECT_NE(one.warn.find("PILE"), std::string::npos);
  EXPECT_NE(one.runtime.find("SAND"), std::string::npos) << one.runtime;
  // The warnings come in pile order.
  int last = 0, seen = 0;
  for (std::size_t at = one.warn.find("PILE GROUP"); at != std::string::npos; at = one.warn.find("PILE GROUP", at + 1)) {
    const int p = std::stoi(one.warn.substr(at + 10, 5));
    EXPECT_GE(p, last);
    last = p;
    ++seen;
  }
  EXPECT_GE(seen, 10);
  for (int threads : {2, 4, 8}) {
    const Outcome o = fvec(threads, u);
    EXPECT_EQ(o.force, one.force) << threads;
    EXPECT_EQ(o.rows, one.rows) << threads;
    EXPECT_EQ(o.status, one.status) << threads;
    EXPECT_EQ(o.solvstat, one.solvstat) << threads;
    EXPECT_EQ(o.fail, one.fail) << threads;
    EXPECT_EQ(o.warn, one.warn) << threads;
    EXPECT_EQ(o.runtime, one.runtime) << threads;
  }
}

// A stop request seen inside the piles' lateral iterations (the stop file holds 1) ends
// the group evaluation with the stopped status on every thread count, and nothing of the
// evaluation is written: not the warnings nor the failure of the piles that ended before
// the stop (which they are depends on the threads), no counters, no solver status.
// Without the request the same evaluation fails with pile 3's status and warns. The
// soil is soft clay, so that every lateral iteration runs on (a tolerance of 1e-300).
TEST_F(Group, AStopInThePileIterationsEndsTheLoopAlikeOnAnyThreadCount) {
  group(48, true);
  soil({Layer{0.0, 2000.0, trelk::model::soilcode::kSoftClay, 3.0, 0.035, 0.01},
        Layer{2000.0, 5000.0, trelk::model::soilcode::kSand, 0.0, 0.07}});
  two_failures();
  ctx.state.pilecall.inforce = 1;
  ctx.state.pilecase.pitermax = 2000;
  ctx.state.pilecase.piletol = 1e-300;
  const std::array<double, 6> u{0.01, 0.3, -0.2, 0.5, 0.0005, -0.0004};
  const Outcome going = fvec(4, u);
  EXPECT_EQ(going.status, trelk::kStatusPileBelowLayers);
  EXPECT_FALSE(going.warn.empty() && going.runtime.empty());
  const std::string stop = dir_ + "/run.stop";
  trelk::testutil::write_file(stop, "1\n");
  ctx.run.stoprequest.arm(stop);
  for (int threads : {1, 2, 4}) {
    const Outcome o = fvec(threads, u);
    EXPECT_EQ(o.status, trelk::kStatusStopped) << threads;
    EXPECT_EQ(o.solvstat, 0) << threads;
    EXPECT_EQ(o.fail, (std::array<int, 3>{})) << threads;
    EXPECT_EQ(o.warn, "") << threads;
    EXPECT_EQ(o.runtime, "") << threads;
    EXPECT_TRUE(ctx.run.stoprequest.seen());
  }
}

// A lateral solution that does not close (solver status 1) and user p-y curves that end
// above a pile (5) rank alike: the lower-numbered pile's value stands, on every thread
// count, although the shortfall of the curves is raised while the loop runs.
TEST_F(Group, SolverStatusTieGoesToTheLowerPile) {
  const struct {
    int open, shortc, want;
  } cases[] = {{3, 7, 1}, {7, 3, 5}};
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    group(10, false);
    soil({subgrade(0.0, 1500.0, kKb), Layer{1500.0, 5000.0, trelk::model::soilcode::kSoftClay, 2.0, 0.035, 0.02}});
    // Its head in the soft clay: the pile does not close in three iterations.
    ctx.run.arrays.PILEX(c.open) = ctx.run.arrays.PILEHEADX(c.open) = 1600.0;
    ctx.state.pilecase.pitermax = 3;
    ctx.run.anlctl.ctl(5) = 1;
    ctx.run.arrays.PILEPYSET(c.shortc) = 5;  // no such set of user curves
    const std::array<double, 6> u{0.0, 0.5, 0.3, 0.0, 0.0, 0.0};
    for (int threads : {1, 2, 4, 8}) {
      const Outcome o = fvec(threads, u);
      EXPECT_EQ(o.status, 0) << threads;
      EXPECT_EQ(o.solvstat, c.want) << c.open << " " << threads;
      EXPECT_NE(o.runtime.find("NO CLOSURE"), std::string::npos);
      EXPECT_NE(o.runtime.find("DO NOT EXTEND"), std::string::npos);
    }
  }
}

TEST_F(Group, StiffnessOfALinearGroupIsSymmetricAndThreadIndependent) {
  group(12, false);
  const std::array<double, 6> u{};
  const Outcome one = stiff(1, u, 1, 1);
  ASSERT_EQ(one.status, 0);
  double kmax = 0.0;
  for (double v : one.K) kmax = std::max(kmax, std::abs(v));
  ASSERT_GT(kmax, 0.0);
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < i; ++j) EXPECT_NEAR(one.K[j * 6 + i], one.K[i * 6 + j], 1e-6 * kmax) << i << "," << j;
  }
  // The group sum is the sum of the piles' shares in pile order.
  double k22 = 0.0;
  for (int p = 1; p <= 12; ++p) k22 += ctx.run.arrays.PHEADKGRP(p, 2, 2);
  EXPECT_EQ(one.K[7], k22);
  for (int threads : {2, 4, 8}) {
    const Outcome o = stiff(threads, u, 1, 1);
    EXPECT_EQ(o.K, one.K) << threads;
  }
}

TEST_F(Group, StiffnessTimeGoesByWriteMode) {
  group(2, false);
  const std::array<double, 6> u{};
  ctx.run.ompctl.PARTIME = ctx.run.ompctl.PRTTIME = 0.0;
  stiff(2, u, 1, 1);
  EXPECT_GT(ctx.run.ompctl.PARTIME, 0.0);
  EXPECT_EQ(ctx.run.ompctl.PRTTIME, 0.0);
  ctx.state.pilecall.storemode = 2;
  const double par = ctx.run.ompctl.PARTIME;
  stiff(2, u, 1, 1);
  EXPECT_EQ(ctx.run.ompctl.PARTIME, par);
  EXPECT_GT(ctx.run.ompctl.PRTTIME, 0.0);
  // The group force always counts as parallel time.
  const double prt = ctx.run.ompctl.PRTTIME;
  fvec(2, u);
  EXPECT_GT(ctx.run.ompctl.PARTIME, par);
  EXPECT_EQ(ctx.run.ompctl.PRTTIME, prt);
}

}  // namespace llptest

}  // namespace groupforce_test
