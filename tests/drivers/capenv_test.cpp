#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "core/context.hpp"
#include "drivers/capenv.hpp"
#include "report/common/envelope.hpp"

using namespace trelk;

namespace {

class CapEnv : public ::testing::Test {
 protected:
  void expect_groups(const double (&pmax)[6], const double (&umax)[6], const double (&pmin)[6],
                     const double (&umin)[6]) {
    const model::Capenv& c = ctx->state.capenv;
    for (int i = 1; i <= 6; ++i) {
      EXPECT_EQ(c.CAPPMAX(i), pmax[i - 1]) << "load max " << i;
      EXPECT_EQ(c.CAPUMAX(i), umax[i - 1]) << "displacement max " << i;
      EXPECT_EQ(c.CAPPMIN(i), pmin[i - 1]) << "load min " << i;
      EXPECT_EQ(c.CAPUMIN(i), umin[i - 1]) << "displacement min " << i;
    }
  }
  std::unique_ptr<RunContext> ctx = std::make_unique<RunContext>();
};

const double P1[6] = {1, 2, 3, 4, 5, 6};
const double U1[6] = {0.1, 0, 0, 0, 0, -0.2};

}  // namespace

// Counter 1 copies P and U into all four groups, whatever they held; the counter stays.
TEST_F(CapEnv, FirstRunOfASeriesCopies) {
  for (int i = 1; i <= 6; ++i) {
    ctx->state.capenv.CAPPMAX(i) = 100.0;
    ctx->state.capenv.CAPPMIN(i) = -100.0;
    ctx->state.capenv.CAPUMAX(i) = 100.0;
    ctx->state.capenv.CAPUMIN(i) = -100.0;
  }
  ctx->state.casecount.envcount = 1;
  analysis::CAPENVUPD(*ctx, P1, U1);
  expect_groups(P1, U1, P1, U1);
  EXPECT_EQ(ctx->state.casecount.envcount, 1);
}

// A later run widens each extreme only by a strictly larger or smaller value; the same
// values again change nothing.
TEST_F(CapEnv, LaterRunsWiden) {
  ctx->state.casecount.envcount = 1;
  analysis::CAPENVUPD(*ctx, P1, U1);
  ctx->state.casecount.envcount = 2;
  analysis::CAPENVUPD(*ctx, P1, U1);
  expect_groups(P1, U1, P1, U1);

  const double P2[6] = {-5, 2, 3, 4, 5, 6};
  const double U2[6] = {0.1, 0, 0, 0, 0, 0.3};
  analysis::CAPENVUPD(*ctx, P2, U2);
  const double pmin[6] = {-5, 2, 3, 4, 5, 6};
  const double umax[6] = {0.1, 0, 0, 0, 0, 0.3};
  expect_groups(P1, umax, pmin, U1);
}

// After the reset, a first run of negative loads puts them into the maxima (not zero);
// a NaN of a later run never replaces a kept value.
TEST_F(CapEnv, AfterResetFirstRunReplacesZeros) {
  report::ZEROENV(*ctx);
  const double P[6] = {-1, -2, -3, -4, -5, -6};
  const double U[6] = {-0.5, -0.5, -0.5, -0.5, -0.5, -0.5};
  ctx->state.casecount.envcount = 1;
  analysis::CAPENVUPD(*ctx, P, U);
  expect_groups(P, U, P, U);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double Pn[6] = {nan, nan, nan, nan, nan, nan};
  ctx->state.casecount.envcount = 2;
  analysis::CAPENVUPD(*ctx, Pn, Pn);
  expect_groups(P, U, P, U);
}

// The planar model's update.
TEST(CapEnv2D, FirstCallOverwritesLaterCallsWiden) {
  auto ctx = std::make_unique<RunContext>();
  model::Capenv& c = ctx->state.capenv;
  for (int i = 1; i <= 6; ++i) {
    c.CAPPMAX(i) = c.CAPUMAX(i) = 100.0;
    c.CAPPMIN(i) = c.CAPUMIN(i) = -100.0;
  }
  ctx->state.casecount.envcount = 1;
  const double L1[3] = {1.0, -2.0, 3.0}, D1[3] = {0.1, 0.2, -0.3};
  analysis::CAPENVUPD2D(*ctx, L1, D1);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(c.CAPPMAX(i), L1[i - 1]);
    EXPECT_EQ(c.CAPPMIN(i), L1[i - 1]);
    EXPECT_EQ(c.CAPUMAX(i), D1[i - 1]);
    EXPECT_EQ(c.CAPUMIN(i), D1[i - 1]);
  }
  for (int i = 4; i <= 6; ++i) {  // the spatial components are not the planar model's
    EXPECT_EQ(c.CAPPMAX(i), 100.0);
    EXPECT_EQ(c.CAPUMIN(i), -100.0);
  }
  ctx->state.casecount.envcount = 2;
  const double L2[3] = {0.5, -5.0, 4.0}, D2[3] = {0.3, 0.0, -0.1};
  analysis::CAPENVUPD2D(*ctx, L2, D2);
  EXPECT_EQ(c.CAPPMAX(1), 1.0);
  EXPECT_EQ(c.CAPPMIN(1), 0.5);
  EXPECT_EQ(c.CAPPMIN(2), -5.0);
  EXPECT_EQ(c.CAPPMAX(2), -2.0);
  EXPECT_EQ(c.CAPPMAX(3), 4.0);
  EXPECT_EQ(c.CAPUMAX(1), 0.3);
  EXPECT_EQ(c.CAPUMIN(2), 0.0);
  EXPECT_EQ(c.CAPUMAX(2), 0.2);
  EXPECT_EQ(c.CAPUMIN(3), -0.3);
  EXPECT_EQ(c.CAPUMAX(3), -0.1);
}
