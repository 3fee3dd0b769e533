// What the lateral pile solution stores by the write mode: the equivalent stiffnesses
// (mode 2) and the pile-head record and node quantities of the result pass (mode 1).
#include <gtest/gtest.h>

#include <cmath>

#include "llp_fixture.hpp"
#include "pile/llp.hpp"
#include "pile_fixture.hpp"

namespace llptest {
namespace {

class Store : public LlpFixture {
 protected:
  void SetUp() override {
    LlpFixture::SetUp();
    make_pile(1, 1200.0, 100, 1e10, 10.0, -0.5, 1);
    soil({subgrade(-0.5, 2000.0, 1000.0)});
    nodes(1);
  }
};

TEST_F(Store, EquivalentStiffnessPass) {
  // load-displacement curve with initial slope 100, torque-rotation curve with 5
  piletest::add_user_ls_curve(ctx, {{-1.0, -100.0}, {0.0, 0.0}, {1.0, 100.0}, {2.0, 150.0}});
  piletest::add_user_tr_curve(ctx, {{-1.0, -5.0}, {0.0, 0.0}, {1.0, 5.0}});
  auto& A = ctx.run.arrays;
  A.PILELSUSER(1) = 1;
  A.PILETRUSER(1) = 1;
  ctx.state.pilecall.storemode = 2;
  for (int s = 1; s <= 207; ++s) A.NODERES(1, s, 2) = 7.0;
  // head displacement with axial movement and twist at most 1e-14: the initial slopes
  run(1, 0.1, 0.0, 0.0, 0.0, 40.0, 3.0);
  EXPECT_EQ(A.EQKTOPC(1, 1), 40.0);
  EXPECT_EQ(A.EQKTOPC(1, 2), 100.0);
  EXPECT_EQ(A.EQKTOPC(1, 3), 5.0);
  EXPECT_EQ(A.EQKTOPC(1, 4), 12.0);
  // plane 1: p / y is the subgrade k b wherever the pile deflects; plane 2 stays at rest,
  // where the spring is the curve's initial slope, the same k b (a pile that does not move
  // laterally still has its lateral stiffness)
  for (int k = 0; k <= 100; ++k) {
    EXPECT_DOUBLE_EQ(A.EQKALONG(1, k + 4, 1), 12.0 * k);
    EXPECT_NEAR(A.EQKALONG(1, k + 4, 2), 1000.0, 1e-9) << k;
    EXPECT_NEAR(A.EQKALONG(1, k + 4, 3), 1000.0, 1e-9) << k;
  }
  EXPECT_EQ(A.NODERES(1, 4, 2), 7.0);  // no node results in this pass
  // secant values otherwise
  Out o;
  ev.reset(1);
  const std::array<double, 6> ld{0.5, 0.1, 0.0, 0.2, 0.0, 0.0};
  trelk::pile::LLP(ctx, 1, 0.1, 0.0, 0.0, 0.0, 40.0, 3.0, o.V1, o.V2, o.M1, o.M2, o.status, ld, rot, axmove, axforce,
                   ev, w, ctx.state.pilecall);
  EXPECT_DOUBLE_EQ(A.EQKTOPC(1, 2), 80.0);
  EXPECT_DOUBLE_EQ(A.EQKTOPC(1, 3), 15.0);
}

TEST_F(Store, ResultPassNodeRecord) {
  auto& A = ctx.run.arrays;
  auto& st = *ctx.tables.psecttables;
  st.SECMPL1.top(1, 1) = st.SECMPL1.bot(1, 1) = 2e5;
  st.SECMPL2.top(1, 1) = st.SECMPL2.bot(1, 1) = 1e5;
  st.SECLIMB1.top(1, 1) = st.SECLIMB1.bot(1, 1) = 4e3;
  st.SECLIMB2.top(1, 1) = st.SECLIMB2.bot(1, 1) = 2e3;
  ctx.state.pilecall.storemode = 1;
  const double N = 500.0;
  const Out o = run(1, 0.1, 0.0, 0.05, 0.0, N, 0.0);
  ASSERT_EQ(ev.solver_status(), 0);
  const double h = 12.0;
  // head record: local forces (N, V1, V2, T, -M2, M1)
  EXPECT_EQ(A.PHEADVAL1(1, 7), N);
  EXPECT_EQ(A.PHEADVAL1(1, 8), o.V1);
  EXPECT_EQ(A.PHEADVAL1(1, 9), o.V2);
  EXPECT_EQ(A.PHEADVAL1(1, 11), -o.M2);
  EXPECT_EQ(A.PHEADVAL1(1, 12), o.M1);
  EXPECT_EQ(A.PHEADVAL1(1, 2), 0.1);
  for (int k = 0; k <= 100; ++k) {
    const int s = k + 4;
    const auto e = static_cast<std::size_t>(s);
    const double Mneg = w.R1[e] * (w.y1[e - 1] - 2.0 * w.y1[e] + w.y1[e + 1]) / (h * h);
    EXPECT_NEAR(A.NODERES(1, s, 9), Mneg, 1e-9 * (std::fabs(Mneg) + 1.0)) << k;
    EXPECT_EQ(A.NODERES(1, s, 2), w.y1[e]);
    EXPECT_EQ(A.NODERES(1, s, 3), w.y2[e]);
    EXPECT_DOUBLE_EQ(A.NODERES(1, s, 4), std::hypot(w.y1[e], w.y2[e]));
    EXPECT_EQ(A.NODERES(1, s, 18), N);
    // capacity ratios are cleared for load cases
    EXPECT_EQ(A.NODERES(1, s, 24), 0.0);
    EXPECT_EQ(A.NODERES(1, s, 25), 0.0);
    // round section: |Q| / A + the resultant bending stress M D / 2I
    const double b1 = A.NODERES(1, s, 9) * 10.0 / 2000.0, b2 = A.NODERES(1, s, 10) * 10.0 / 2000.0;
    EXPECT_NEAR(A.NODERES(1, s, 19), N / 100.0 + std::hypot(b1, b2), 1e-9 * A.NODERES(1, s, 19));
  }
  EXPECT_EQ(A.NODERES(1, 3, 2), 0.0);
  EXPECT_EQ(A.NODERES(1, 105, 2), 0.0);
  // vertical pile: global Y is local y (PILEROT with beta = pi/2)
  EXPECT_NEAR(A.NODERES(1, 4, 6), 0.1, 1e-15);

  // a combination keeps the ratios: sqrt((M1/Mp1)^2 + (M2/Mp2)^2) / BENDRF
  ctx.state.casecount.combno = 1;
  ctx.state.pilecase.bendrf = 0.5;
  ctx.state.pilecase.shearrf = 2.0;
  run(1, 0.1, 0.0, 0.05, 0.0, N, 0.0);
  const int s = 10;
  const double m1 = A.NODERES(1, s, 9), m2 = A.NODERES(1, s, 10);
  EXPECT_NEAR(A.NODERES(1, s, 24), std::hypot(m1 / 2e5, m2 / 1e5) / 0.5, 1e-12);
  const double v1 = A.NODERES(1, s, 12), v2 = A.NODERES(1, s, 13);
  EXPECT_NEAR(A.NODERES(1, s, 25), std::hypot(v1 / 4e3, v2 / 2e3) / 2.0, 1e-12);
  EXPECT_GT(A.NODERES(1, s, 24), 0.0);

  // a capacity of at most 1e-14 in either plane: ratio 0; a stress-free section: |Q| / A
  // (1e-14 enters as its single-precision value; a capacity equal to it is not above it)
  st.SECMPL2.top(1, 1) = st.SECMPL2.bot(1, 1) = static_cast<double>(1e-14f);
  st.SECLIMB1.top(1, 1) = st.SECLIMB1.bot(1, 1) = 0.0;
  st.SECNONLIN(1, 1) = 1;
  run(1, 0.1, 0.0, 0.05, 0.0, -N, 0.0);
  for (int k = 0; k <= 100; ++k) {
    EXPECT_EQ(A.NODERES(1, k + 4, 24), 0.0);
    EXPECT_EQ(A.NODERES(1, k + 4, 25), 0.0);
    EXPECT_EQ(A.NODERES(1, k + 4, 19), 5.0);
  }
}

TEST_F(Store, AxialForceAlongThePile) {
  // with the axial-load variation the node record takes the axial response's force and
  // movement; a pile with a user load-settlement curve keeps N and no movement
  auto& A = ctx.run.arrays;
  ctx.state.pilecall.storemode = 1;
  ctx.run.anlctl.axvarflag = 1;
  for (int k = 0; k <= 100; ++k) {
    axforce(k + 4) = 300.0 - 2.0 * k;
    axmove(k + 4) = 0.01 - 1e-4 * k;
  }
  run(1, 0.1, 0.0, 0.0, 0.0, 300.0, 0.0);
  EXPECT_EQ(w.Q[3], 300.0);    // above the head: the head's value
  EXPECT_EQ(w.Q[106], 100.0);  // below the tip: the tip's value
  for (int k : {0, 37, 100}) {
    EXPECT_EQ(A.NODERES(1, k + 4, 18), 300.0 - 2.0 * k);
    EXPECT_EQ(A.NODERES(1, k + 4, 1), 0.01 - 1e-4 * k);
  }
  A.PILELSUSER(1) = 1;
  run(1, 0.1, 0.0, 0.0, 0.0, 300.0, 0.0);
  for (int k : {0, 37, 100}) {
    EXPECT_EQ(A.NODERES(1, k + 4, 18), 300.0);
    EXPECT_EQ(A.NODERES(1, k + 4, 1), 0.0);
  }
}

}  // namespace
}  // namespace llptest
