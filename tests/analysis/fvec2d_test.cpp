// The planar group force: the transfer of each pile row between cap and pile axes, the
// row multiplier, rows that fail, and results independent of the thread count.
#include "analysis/fvec2d.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "kernels/ompthreads.hpp"
#include "pile/axialresp.hpp"
#include "pile/llp2d.hpp"
#include "pile/llp_fixture.hpp"
#include "pile/pile_fixture.hpp"

namespace llptest {
namespace fvec2d_test {

using trelk::analysis::FVEC2D;
constexpr int kWarn = trelk::pile::kWarnScratch;

class GroupForce : public LlpFixture {
 protected:
  void SetUp() override {
    LlpFixture::SetUp();
    ctx.run.anlctl.model = 2;
    ctx.seams.procs = [] { return 8; };
    // one load-settlement curve for every row: 1e5 per unit length of head movement
    piletest::add_user_ls_curve(ctx, {{-1.0, -1e5}, {0.0, 0.0}, {1.0, 1e5}});
  }
  // n rows of a 1200 in pile in an elastic subgrade whose top is 0.5 above the heads.
  void rows(int n, int conn = 2) {
    ctx.run.numconst.npiles = n;
    for (int p = 1; p <= n; ++p) {
      make_pile(p, 1200.0, 60, 1e10, 10.0, -0.5, conn);
      ctx.run.arrays.PILELSUSER(p) = 1;
    }
    soil({subgrade(-0.5, 2000.0, 1000.0)});
  }
  std::array<double, 3> force(std::array<double, 3> U, int& status) {
    std::array<double, 3> F{-1.0, -1.0, -1.0};
    FVEC2D(ctx, F, U, status);
    return F;
  }
};

TEST_F(GroupForce, OneVerticalRowCountsItsPiles) {
  rows(1);
  const std::array<double, 3> U{0.01, 0.1, 0.001};
  int status = 0;
  const auto F1 = force(U, status);
  ASSERT_EQ(status, 0);
  ctx.run.arrays.PILENROW(1) = 2.0;
  const auto F2 = force(U, status);
  ASSERT_EQ(status, 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(F2[k], 2.0 * F1[k]) << k;
  // the single pile: N from the curve, V and M from the lateral solution under (U2, U3)
  EXPECT_DOUBLE_EQ(F1[0], 1e5 * 0.01);
  double V = 0.0, M = 0.0;
  int st = 0;
  ev.reset(1);
  const std::array<double, 3> d{0.01, 0.1, 0.001};
  const std::array<double, 9> T{1, 0, 0, 0, 1, 0, 0, 0, 1};
  trelk::pile::LLP2D(ctx, 1, 0.1, 0.001, F1[0], V, M, st, d, T, axmove, axforce, ev, w, ctx.state.pilecall);
  EXPECT_EQ(F1[1], V);
  EXPECT_EQ(F1[2], M);
  EXPECT_GT(V, 0.0);
}

TEST_F(GroupForce, CapRotationAtAnOffsetRow) {
  // H = 1, X = 3: under U = (0, 0, theta) the row sees the axial -theta and the lateral 3 theta
  rows(1);
  ctx.run.arrays.PILEHORZ(1) = 1.0;
  ctx.run.arrays.PILEHEADX(1) = 3.0;
  ctx.state.pilecall.storemode = 1;
  const double theta = 0.002;
  int status = 0;
  const auto F = force({0.0, 0.0, theta}, status);
  ASSERT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(ctx.run.arrays.PHEADVAL1(1, 1), -theta);
  EXPECT_DOUBLE_EQ(ctx.run.arrays.PHEADVAL1(1, 2), 3.0 * theta);
  EXPECT_EQ(ctx.run.arrays.PHEADVAL1(1, 3), theta);
  // back in cap axes: the moment of the row's forces about the origin
  const double N = ctx.run.arrays.PHEADVAL1(1, 4), V = ctx.run.arrays.PHEADVAL1(1, 5), M = ctx.run.arrays.PHEADVAL1(1, 6);
  EXPECT_DOUBLE_EQ(N, -1e5 * theta);
  EXPECT_EQ(F[0], N);
  EXPECT_EQ(F[1], V);
  EXPECT_DOUBLE_EQ(F[2], -1.0 * N + 3.0 * V + M);
}

TEST_F(GroupForce, NoRowsNoForce) {
  rows(1);
  ctx.run.numconst.npiles = 0;
  ctx.state.pilecall.storemode = 1;
  ctx.run.arrays.NODERES(1, 4, 2) = 99.0;
  ctx.run.arrays.PHEADFVEC(1, 1, 1) = 99.0;
  int status = 0;
  const auto F = force({0.01, 0.1, 0.0}, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(F, (std::array<double, 3>{0.0, 0.0, 0.0}));
  EXPECT_EQ(ctx.run.arrays.NODERES(1, 4, 2), 99.0);
  EXPECT_EQ(ctx.run.arrays.PHEADFVEC(1, 1, 1), 99.0);
}

TEST_F(GroupForce, AFailingRowLeavesTheOthersRunning) {
  rows(3);
  // row 2 reaches below the deepest soil layer
  soil({subgrade(-0.5, 1000.0, 1000.0)});
  for (int p : {1, 3}) ctx.run.arrays.PILEPROP(p) = 2;
  auto& pt = ctx.tables.piletypes;
  pt.PTLENGTH(2) = 600.0;
  pt.PTNINC(2) = 50;
  pt.PTINCLEN(2) = 12.0;
  pt.PTNSECT(2) = 1;
  auto& st = *ctx.tables.psecttables;
  st.SECFROM(2, 1) = 0.0;
  st.SECTO(2, 1) = 600.0;
  st.SECFROM(2, 2) = 720.0;
  for (auto* pr : {&st.SECEI1, &st.SECEI2}) pr->top(2, 1) = pr->bot(2, 1) = 1e10;
  st.SECDIAM.top(2, 1) = st.SECDIAM.bot(2, 1) = 10.0;
  st.SECAREA.top(2, 1) = st.SECAREA.bot(2, 1) = 100.0;
  st.SECMOI1.top(2, 1) = st.SECMOI1.bot(2, 1) = 1000.0;
  pt.PTLENGTH(1) = 1500.0;
  pt.PTINCLEN(1) = 1500.0 / 60;
  st.SECTO(1, 1) = 1500.0;
  st.SECFROM(1, 2) = 1800.0;
  ctx.run.arrays.PILEPROP(2) = 1;
  ctx.state.pilecall.storemode = 1;
  for (int p = 1; p <= 3; ++p) ctx.run.arrays.NODERES(p, 4, 2) = 99.0;
  int status = 0;
  force({0.01, 0.1, 0.0}, status);
  EXPECT_EQ(status, trelk::pile::kStatusBelowSoil2D);
  EXPECT_EQ(ctx.run.arrays.PHEADFVEC(2, 1, 1), 0.0);
  EXPECT_EQ(ctx.run.arrays.PHEADFVEC(2, 2, 1), 0.0);
  for (int p : {1, 3}) {
    EXPECT_GT(ctx.run.arrays.PHEADFVEC(p, 2, 1), 0.0) << p;
    EXPECT_EQ(ctx.run.arrays.NODERES(p, 4, 2), 0.1) << p;
  }
}

TEST_F(GroupForce, AStatusSetOnEntryStaysAndTheRowsStillRun) {
  rows(2);
  ctx.state.pilecall.storemode = 1;
  for (int p = 1; p <= 2; ++p) ctx.run.arrays.NODERES(p, 4, 2) = 99.0;
  int status = 7;
  force({0.01, 0.1, 0.0}, status);
  EXPECT_EQ(status, 7);
  for (int p = 1; p <= 2; ++p) {
    EXPECT_EQ(ctx.run.arrays.NODERES(p, 4, 2), 0.1) << p;
    EXPECT_GT(ctx.run.arrays.PHEADFVEC(p, 2, 1), 0.0) << p;
  }
}

// Everything one call leaves behind that a thread count could change.
struct Snapshot {
  std::array<double, 3> F{};
  std::vector<double> fvec, noderes, head;
  std::array<int, 3> fail{};
  int solvstat = 0, status = 0;
  std::string warn, results, runtime;
};

TEST_F(GroupForce, ResultsDoNotDependOnTheThreadCount) {
  const int n = 11;
  rows(n, 1);
  soil({Layer{-0.5, 2000.0, 1, 5.0, 0.0347, 0.01, 0.0}});  // soft clay: nonlinear springs
  auto& A = ctx.run.arrays;
  for (int p = 1; p <= n; ++p) {
    A.PILEANGLE(p) = A.PILEALPHA(p) = 0.05 * (p % 4) - 0.05;
    A.PILEHORZ(p) = 24.0 * (p - 6);
    A.PILENROW(p) = 1.0 + (p % 3);
    A.PILEAXFAC(p) = 0.9;
  }
  ctx.state.pilecase.pitermax = 4;  // some rows do not close
  ctx.state.pilecall.inforce = 1;     // axial warnings are written and counted
  ctx.state.pilecall.storemode = 1;
  const std::array<double, 3> U{0.02, 0.5, 0.01};  // rows far out run beyond the axial curve
  std::vector<Snapshot> snaps;
  for (int threads : {1, 2, 4, 8}) {
    ctx.run.ompctl.THRLIMIT = threads;
    ctx.state.pilestatus.solvstat = 0;
    ctx.state.pilestatus.failcount.fill(0);
    ASSERT_TRUE(trelk::testutil::open_channels(ctx, dir_, {kRuntime, kResults, kWarn}, ".out"));
    Snapshot s;
    FVEC2D(ctx, s.F, U, s.status);
    EXPECT_EQ(trelk::analysis::THREADCOUNT(ctx), threads);
    for (int p = 1; p <= n; ++p) {
      for (int k = 1; k <= 3; ++k) s.fvec.push_back(A.PHEADFVEC(p, k, 1));
      for (int q = 1; q <= 29; ++q)
        for (int sl = 4; sl <= 64; ++sl) s.noderes.push_back(A.NODERES(p, sl, q));
      for (int i = 1; i <= 13; ++i) s.head.push_back(A.PHEADVAL2(p, i));
    }
    for (int k = 1; k <= 3; ++k) s.fail[static_cast<std::size_t>(k - 1)] = ctx.state.pilestatus.failcount(k);
    s.solvstat = ctx.state.pilestatus.solvstat;
    s.warn = text(kWarn);
    s.results = text(kResults);
    s.runtime = text(kRuntime);
    snaps.push_back(s);
  }
  const Snapshot& one = snaps[0];
  // the case exercises what it should
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.solvstat, 1);
  EXPECT_GT(one.fail[0] + one.fail[1], 0);
  EXPECT_FALSE(one.warn.empty());
  EXPECT_NE(one.results.find("NO CLOSURE"), std::string::npos);
  for (std::size_t t = 1; t < snaps.size(); ++t) {
    const Snapshot& s = snaps[t];
    EXPECT_EQ(std::memcmp(s.F.data(), one.F.data(), sizeof(one.F)), 0) << t;
    ASSERT_EQ(s.fvec.size(), one.fvec.size());
    EXPECT_EQ(std::memcmp(s.fvec.data(), one.fvec.data(), one.fvec.size() * sizeof(double)), 0) << t;
    EXPECT_EQ(std::memcmp(s.noderes.data(), one.noderes.data(), one.noderes.size() * sizeof(double)), 0) << t;
    EXPECT_EQ(std::memcmp(s.head.data(), one.head.data(), one.head.size() * sizeof(double)), 0) << t;
    EXPECT_EQ(s.fail, one.fail);
    EXPECT_EQ(s.solvstat, one.solvstat);
    EXPECT_EQ(s.warn, one.warn);
    EXPECT_EQ(s.results, one.results);
    EXPECT_EQ(s.runtime, one.runtime);
  }
  // the group force is the pile-order sum of the rows
  std::array<double, 3> sum{};
  for (int p = 1; p <= n; ++p)
    for (int k = 0; k < 3; ++k) sum[static_cast<std::size_t>(k)] += one.fvec[static_cast<std::size_t>(3 * (p - 1) + k)];
  EXPECT_EQ(sum, one.F);
}

}  // namespace llptest

}  // namespace fvec2d_test
