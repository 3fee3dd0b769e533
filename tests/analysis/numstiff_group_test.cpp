// The group's numerical tangent NUMSTIFF with the real group force: on a group whose force
// is linear in the cap displacement (elastic piles on an elastic subgrade, linear axial and
// torque curves, equal group factors in both directions) it equals the sum of the piles'
// head stiffnesses of STIFF, and it leaves the cap displacement untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "analysis/groupforce.hpp"
#include "analysis/numstiff.hpp"
#include "pile/llp_fixture.hpp"
#include "pile/pile_fixture.hpp"

namespace llptest {
namespace {

using Vec6 = std::array<double, 6>;
using Mat6 = std::array<double, 36>;

class LinearGroup : public LlpFixture {
 protected:
  void SetUp() override {
    LlpFixture::SetUp();
    ASSERT_TRUE(trelk::testutil::open_channels(ctx, dir_, {piletest::kWarn}, ".out"));
    ctx.seams.procs = [] { return 4; };
    ctx.run.ompctl.THRLIMIT = 4;
  }

  // n piles on a grid 60 apart, fixed heads, some battered or turned, all on an elastic
  // subgrade, with linear axial and torque curves.
  void group(int n) {
    make_pile(1, 1200.0, 40, 1e10, 10.0, 0.0, 2);
    soil({subgrade(0.0, 5000.0, 1000.0)});
    piletest::add_user_ls_curve(ctx, {{-10.0, -1e5}, {0.0, 0.0}, {10.0, 1e5}});
    piletest::add_user_tr_curve(ctx, {{-10.0, -1e6}, {0.0, 0.0}, {10.0, 1e6}});
    auto& A = ctx.run.arrays;
    for (int p = 1; p <= n; ++p) {
      if (p > 1) make_pile(p, 1200.0, 40, 1e10, 10.0, 0.0, 2);
      A.PILEY(p) = 60.0 * ((p - 1) % 3) - 60.0;
      A.PILEZ(p) = 60.0 * ((p - 1) / 3) - 30.0;
      if (p % 4 == 2) A.PILEBETA(p) = 1.5707963267948966 - 0.1;
      if (p % 3 == 1) A.PILETHETA(p) = 0.3;
      A.PILELSUSER(p) = A.PILETRUSER(p) = 1;
      // Option 2 with pair 0 equal to pair 2: the factor in force is 0.7 in any direction.
      A.PFACTP0(p) = A.PFACTP2(p) = 0.7;
      A.PFACTY0(p) = A.PFACTY2(p) = 1.0;
      A.PFACTP1(p) = 0.7;
    }
    ctx.run.numconst.npiles = n;
    ctx.run.numconst.grpopt = 2;
  }
};

TEST_F(LinearGroup, NumStiffEqualsStiffAtZeroDisplacement) {
  group(6);
  const Vec6 u{}, dU{}, load{0.0, 100.0, -50.0, 0.0, 0.0, 0.0};
  Mat6 Ks{}, Kn{};
  int status = 0;
  trelk::analysis::STIFF(ctx, Ks, u, dU, 1, 1, status);
  ASSERT_EQ(status, 0);
  trelk::analysis::NUMSTIFF(ctx, Kn, u, dU, load, 1, 1, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(ctx.state.pilestatus.solvstat, 0);
  double kmax = 0.0;
  for (double v : Ks) kmax = std::max(kmax, std::abs(v));
  ASSERT_GT(kmax, 0.0);
  for (int k = 0; k < 36; ++k) EXPECT_NEAR(Kn[k], Ks[k], 1e-6 * kmax) << "row " << k % 6 + 1 << " column " << k / 6 + 1;
  // Every direction got the same factor.
  for (int p = 1; p <= 6; ++p) EXPECT_DOUBLE_EQ(ctx.run.arrays.PFACTP1(p), 0.7);
}

TEST_F(LinearGroup, NumStiffKeepsTheCapDisplacementBitForBit) {
  group(3);
  const Vec6 u{0.01, 0.02, -0.03, 1e-4, -2e-5, 3e-5};
  const Vec6 keep = u;
  Mat6 K{};
  int status = 0;
  trelk::analysis::NUMSTIFF(ctx, K, u, Vec6{}, Vec6{}, 12, 0, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::memcmp(u.data(), keep.data(), sizeof u), 0);
  // Away from the origin the linear group's tangent is still the sum of the piles' head
  // stiffnesses (coarse steps, so that rounding stays well below the tolerance).
  trelk::analysis::NUMSTIFF(ctx, K, u, Vec6{}, Vec6{}, 12, 1, status);
  ASSERT_EQ(status, 0);
  Mat6 Ks{};
  trelk::analysis::STIFF(ctx, Ks, u, Vec6{}, 12, 1, status);
  ASSERT_EQ(status, 0);
  double kmax = 0.0;
  for (double v : Ks) kmax = std::max(kmax, std::abs(v));
  ASSERT_GT(kmax, 0.0);
  for (int k = 0; k < 36; ++k) EXPECT_NEAR(K[k], Ks[k], 1e-6 * kmax) << "row " << k % 6 + 1 << " column " << k / 6 + 1;
}

}  // namespace
}  // namespace llptest
