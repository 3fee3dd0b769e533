// Numerical tangents of the spatial group: the group tangent NUMSTIFF and the passive
// force of an embedded cap (CAPPASSIVE) with its tangent NUMSTIFFCAP, each with an
// instrumented group force in place of FVEC; and NUMSTIFF against STIFF on a group whose
// force is linear.
#include "analysis/numstiff.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/cappassive.hpp"
#include "analysis/capterm.hpp"
#include "core/context.hpp"
#include "model/codes.hpp"
#include "model/modelarrays.hpp"
#include "pile/diffsteps.hpp"
#include "run/inputedit.hpp"

namespace numstiff_test {

using namespace trelk::analysis;
using Vec6 = std::array<double, 6>;
using Mat6 = std::array<double, 36>;

struct Call {
  Vec6 u;
  double p1;       // PFACTP1 of pile 1 when the evaluation ran
  double capdefl;  // cap-movement word when the evaluation ran
};

class Tangents : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    trelk::model::ALLOCMODEL(ctx, status);
    ASSERT_EQ(status, 0);
    ctx.run.anlctl.model = 3;
    ctx.run.numconst.unitsys = trelk::model::unitsys::kUS;
    ctx.run.numconst.npiles = 2;
  }
  void TearDown() override {
    int status = 0;
    trelk::model::FREEMODEL(ctx, status);
  }

  // The instrumented group force: records each call, answers F = A u + f0 and stores the
  // ground lines and resistances at cap level that the passive force reads.
  CapForce group() {
    return [this](trelk::RunContext& c, CapVec F, CapVecIn U, int& status) {
      calls.push_back({{U[0], U[1], U[2], U[3], U[4], U[5]}, c.run.arrays.PFACTP1(1), c.run.anlctl.capdefl});
      for (int i = 0; i < 6; ++i) {
        F[i] = f0[i];
        for (int j = 0; j < 6; ++j) F[i] += A[j * 6 + i] * U[j];
      }
      for (int p = 1; p <= c.run.numconst.npiles; ++p) {
        c.run.arrays.PILEGRDX(p) = grdx[p - 1];
        c.run.arrays.PILEGRDX1(p) = grdx1[p - 1];
      }
      if (static_cast<int>(calls.size()) == fail_at) status = 77;
    };
  }

  void linear_matrix() {
    for (int i = 0; i < 6; ++i) {
      for (int j = 0; j < 6; ++j) A[j * 6 + i] = (i == j) ? 1000.0 * (i + 1) : 10.0 * (i + 2 * j + 1);
    }
  }

  // The twelve displacements in the order +1..+6, -1..-6, each u with one component moved
  // by its step, every other component bit for bit that of u.
  void expect_order(const Vec6& u, double t, double r, std::size_t first = 0, std::size_t stride = 1) {
    ASSERT_GE(calls.size(), first + 11 * stride + 1);
    for (int k = 0; k < 12; ++k) {
      const int j = k % 6;
      const double h = (j < 3) ? t : r;
      const double sign = (k < 6) ? 1.0 : -1.0;
      const Vec6& w = calls[first + static_cast<std::size_t>(k) * stride].u;
      for (int i = 0; i < 6; ++i) {
        if (i == j) {
          EXPECT_EQ(w[i], u[i] + sign * h) << "evaluation " << k + 1 << " component " << i + 1;
        } else {
          EXPECT_EQ(std::memcmp(&w[i], &u[i], sizeof(double)), 0) << "evaluation " << k + 1 << " component " << i + 1;
        }
      }
    }
  }

  trelk::RunContext ctx;
  std::vector<Call> calls;
  Mat6 A{};
  Vec6 f0{};
  std::array<double, 2> grdx{}, grdx1{};
  int fail_at = 0;
};

// ---------------------------------------------------------------------------------------
// NUMSTIFF

TEST_F(Tangents, NumStiffEvaluatesTwelveDisplacementsInOrderAndNeverU) {
  linear_matrix();
  f0 = {5, -3, 2, 1, 0.5, -0.25};
  const Vec6 u{0.1, 0.3, -0.2, 1e-3, 2e-4, -5e-4};
  const Vec6 keep = u;
  const Vec6 dU{};
  Mat6 K{};
  int status = 0;
  NUMSTIFF(ctx, K, u, dU, Vec6{}, 1, 1, status, group());
  EXPECT_EQ(status, 0);
  ASSERT_EQ(calls.size(), 12u);
  expect_order(u, trelk::pile::kBaseStep, trelk::pile::kRotStep);
  for (const Call& c : calls) EXPECT_NE(std::memcmp(c.u.data(), u.data(), sizeof u), 0);
  EXPECT_EQ(std::memcmp(u.data(), keep.data(), sizeof u), 0);
  // The tangent of a linear force is its matrix.
  double amax = 0.0;
  for (double a : A) amax = std::max(amax, std::abs(a));
  for (int k = 0; k < 36; ++k) EXPECT_NEAR(K[k], A[k], 1e-6 * amax) << k;
}

// Every evaluation follows a factor update at its own displacement: with option 2, pair 0
// (0.8) for Y and pair 2 (0.6) for Z, a cap at rest without load weighs Y alone unless the
// evaluation moves it along Z.
TEST_F(Tangents, NumStiffMixesTheFactorsBeforeEveryEvaluation) {
  ctx.run.numconst.grpopt = 2;
  for (int p = 1; p <= 2; ++p) {
    ctx.run.arrays.PFACTP0(p) = 0.8;
    ctx.run.arrays.PFACTP2(p) = 0.6;
    ctx.run.arrays.PFACTP1(p) = 0.0;
  }
  Mat6 K{};
  int status = 0;
  NUMSTIFF(ctx, K, Vec6{}, Vec6{}, Vec6{}, 1, 1, status, group());
  ASSERT_EQ(calls.size(), 12u);
  for (int k = 0; k < 12; ++k) {
    const double want = (k % 6 == 2) ? 0.6 : 0.8;
    EXPECT_DOUBLE_EQ(calls[static_cast<std::size_t>(k)].p1, want) << "evaluation " << k + 1;
  }
  // The last evaluation moves a rotation: the factors left are those of u.
  EXPECT_DOUBLE_EQ(ctx.run.arrays.PFACTP1(2), 0.8);
}

// Option 1 under a twist: each evaluation takes the factors of its own displacement, so
// that the tangent sees how they follow the movement. Two piles 3 diameters (12 in) apart
// along Y, their heads 1 in above and below the origin (X = -1, +1): the cap's rotation of
// 1e-6 about Z moves them 1e-6 in the negative and the positive way along Y, and the cap
// does not translate, so at u each takes the mean of its leading (0.70 x 3^0.26) and
// trailing (0.48 x 3^0.38) factors. The evaluation that moves the cap +1e-7 in along Y
// leans the factors 0.1 towards the positive sense (pile 1 trails then), the one that
// moves it -1e-7 in as far towards the negative sense.
TEST_F(Tangents, NumStiffUnderATwistTakesTheFactorsOfEachEvaluation) {
  constexpr double D = 12.0;
  ctx.run.numconst.grpopt = 1;
  ctx.state.capctl.CAPTOL = 1e-5;
  ctx.tables.psecttables->SECDIAM.top(1, 1) = D;
  auto& A = ctx.run.arrays;
  for (int p = 1; p <= 2; ++p) {
    A.PILEPROP(p) = 1;
    A.PILENROW(p) = 1.0;
    A.PILEX(p) = p == 1 ? -1.0 : 1.0;
    A.PILEY(p) = (p - 1) * 3.0 * D;
    A.PILEZ(p) = 0.0;
  }
  const double lead = 0.70 * std::pow(3.0, 0.26), trail = 0.48 * std::pow(3.0, 0.38);
  Mat6 K{};
  int status = 0;
  NUMSTIFF(ctx, K, Vec6{1e-3, 0, 0, 0, 0, 1e-6}, Vec6{}, Vec6{}, 1, 1, status, group());
  ASSERT_EQ(calls.size(), 12u);
  ASSERT_EQ(calls[1].u[1], trelk::pile::kBaseStep);
  EXPECT_NEAR(calls[0].p1, 0.5 * (lead + trail), 1e-6);                   // +X: the mean
  EXPECT_NEAR(calls[1].p1, 0.55 * trail + 0.45 * lead, 1e-6);             // +Y
  EXPECT_NEAR(calls[7].p1, 0.45 * trail + 0.55 * lead, 1e-6);             // -Y
  EXPECT_NEAR(calls[5].p1, 0.5 * (lead + trail), 1e-6);                   // about Z: the mean
}

TEST_F(Tangents, NumStiffRunsAllTwelveAfterAFailure) {
  fail_at = 3;
  Mat6 K{};
  int status = 0;
  NUMSTIFF(ctx, K, Vec6{}, Vec6{}, Vec6{}, 5, 0, status, group());
  EXPECT_EQ(calls.size(), 12u);
  EXPECT_EQ(status, 77);
}

// The step rule shared by every numerical tangent, seen in the displacements evaluated.
struct StepCase {
  const char* name;
  int unitsys, numflag, iter;
  Vec6 dU;
  double t, r;
};

class TangentSteps : public Tangents, public ::testing::WithParamInterface<StepCase> {};

constexpr double kB = 1.0000000116860974e-07;     // base step, US and consistent units
constexpr double kBSI = 2.539999998986295e-09;    // base step, SI
constexpr double kSmall = 9.999999747378752e-05;  // fine factor 1e-4
constexpr double kR = 9.999999864239723e-12;
constexpr double kRSmall = 9.999999640722308e-14;

TEST_P(TangentSteps, NumStiff) {
  const StepCase& c = GetParam();
  ctx.run.numconst.unitsys = c.unitsys;
  Mat6 K{};
  int status = 0;
  NUMSTIFF(ctx, K, Vec6{}, c.dU, Vec6{}, c.iter, c.numflag, status, group());
  ASSERT_EQ(calls.size(), 12u);
  expect_order(Vec6{}, c.t, c.r);
}

TEST_P(TangentSteps, NumStiffCap) {
  const StepCase& c = GetParam();
  ctx.run.numconst.unitsys = c.unitsys;
  Mat6 K{};
  int status = 0;
  NUMSTIFFCAP(ctx, K, Vec6{}, c.dU, c.iter, c.numflag, status, group());
  ASSERT_EQ(calls.size(), 12u);
  expect_order(Vec6{}, c.t, c.r);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, TangentSteps,
    ::testing::Values(
        StepCase{"CoarseIteration1", 1, 1, 1, {}, kB, kR},
        StepCase{"CoarseIteration7SmallIncrement", 3, 1, 7, {}, kB, kR},
        StepCase{"CoarseSI", 2, 1, 12, {1, 1, 1, 1, 1, 1}, kBSI, kR},
        StepCase{"FineIteration1", 1, 0, 1, {1, 1, 1, 1, 1, 1}, kSmall * kB, kR},
        StepCase{"FineIteration2SI", 2, 0, 2, {1, 1, 1, 1, 1, 1}, kSmall * kBSI, kR},
        // 100 b = 1.0000000116860974e-05: an increment of that length keeps b.
        StepCase{"Iteration3LongIncrement", 1, 0, 3, {0, 6e-6, 8.1e-6, 0, 2e-9, 0}, kB, kR},
        StepCase{"Iteration3ShortIncrement", 1, 0, 3, {0, 6e-6, 7.9e-6, 0, 0, 9e-10}, kSmall * kB, kRSmall},
        StepCase{"Iteration9RotationAtThreshold", 1, 0, 9, {1, 0, 0, 0, 9.999999864239723e-10, 0}, kB, kR}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// CAPPASSIVE

class CapPassive : public Tangents {
 protected:
  void SetUp() override {
    Tangents::SetUp();
    // Mean ground line -2.0 and mean resistance 10.0 over two piles; cap thickness 1.5.
    grdx = {-1.0, -3.0};
    grdx1 = {8.0, 12.0};
    edit_input(ctx).caprec.capthkx = 1.5;
    ctx.run.arrays.PILEX(2) = 0.0;
  }
  Vec6 passive(const Vec6& u) {
    Vec6 F{};
    F.fill(99.0);
    int status = 0;
    CAPPASSIVE(ctx, F, u, status, group());
    EXPECT_EQ(status, 0);
    return F;
  }
};

// PT = (2 - 1.5) 10 / 2 = 2.5 on L = 1.5; H = (10 + 2.5) / 2 x 1.5 = 9.375;
// M = (0.75 x 2.5 + 0.5 x 7.5 x 0.5) x 1.5 = 5.625. Shares 3/7 along Y, 4/7 along Z.
TEST_F(CapPassive, HandValuesOfATrapezoid) {
  const Vec6 F = passive({0, 0.03, -0.04, 0, 0, 0});
  EXPECT_NEAR(F[1], -9.375 * 3 / 7, 1e-12);
  EXPECT_NEAR(F[1], -4.017857, 1e-6);
  EXPECT_NEAR(F[5], 2.410714, 1e-6);
  EXPECT_NEAR(F[2], 5.357142, 1e-6);
  EXPECT_NEAR(F[4], 3.214285, 1e-6);
  EXPECT_EQ(F[0], 0.0);
  EXPECT_EQ(F[3], 0.0);
  EXPECT_DOUBLE_EQ(ctx.run.anlctl.capdefl, 0.05);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].u[1], 0.03);
}

struct PassiveCase {
  const char* name;
  Vec6 u;
  double gm, xn;
  Vec6 F;
};

class PassiveCases : public CapPassive, public ::testing::WithParamInterface<PassiveCase> {};

TEST_P(PassiveCases, Force) {
  const PassiveCase& c = GetParam();
  grdx = {c.gm - 0.5, c.gm + 0.5};
  ctx.run.arrays.PILEX(2) = c.xn;
  const Vec6 F = passive(c.u);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(F[i], c.F[i], 1e-12) << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PassiveCases,
    ::testing::Values(
        PassiveCase{"AlongPlusYAlone", {0, 0.02, 0, 0, 0, 0}, -2.0, 0.0, {0, -9.375, 0, 0, 0, 5.625}},
        PassiveCase{"AlongMinusYAlone", {0, -0.02, 0, 0, 0, 0}, -2.0, 0.0, {0, 9.375, 0, 0, 0, -5.625}},
        PassiveCase{"AlongMinusZAlone", {0, 0, -0.02, 0, 0, 0}, -2.0, 0.0, {0, 0, 9.375, 0, 5.625, 0}},
        PassiveCase{"AlongPlusZAlone", {0, 0, 0.02, 0, 0, 0}, -2.0, 0.0, {0, 0, -9.375, 0, -5.625, 0}},
        // E = T: a triangle, H = 10 / 2 x 1.5 = 7.5; with Xn = 1, M = 0.5 x 10 x (0.5 - 1) x 1.5.
        PassiveCase{"TriangleWhenEmbeddedByTheThickness", {0, 0.02, 0, 0, 0, 0}, -1.5, 1.0,
                    {0, -7.5, 0, 0, 0, -3.75}},
        // E < T: L = E = 1, H = 5, M = 0.5 x 10 x (1/3) x 1.
        PassiveCase{"ShallowerThanTheCap", {0, 0, -0.02, 0, 0, 0}, -1.0, 0.0, {0, 0, 5.0, 0, 5.0 / 3.0, 0}},
        PassiveCase{"NotEmbedded", {0, 0.03, -0.04, 0, 0, 0}, -9e-7, 0.0, {}},
        PassiveCase{"GroundBelowTheHead", {0, 0.03, -0.04, 0, 0, 0}, 3.0, 0.0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CapPassive, NoLateralMovementGivesNoForceAndStoresZero) {
  ctx.run.anlctl.capdefl = 4.0;
  const Vec6 F = passive({0.2, 0.0, 0.0, 1e-3, 1e-3, 1e-3});
  for (double f : F) EXPECT_EQ(f, 0.0);
  EXPECT_EQ(ctx.run.anlctl.capdefl, 0.0);
  // The evaluation saw the movement that the previous passive evaluation left.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].capdefl, 4.0);
}

TEST_F(CapPassive, NoPilesNoForce) {
  ctx.run.numconst.npiles = 0;
  const Vec6 F = passive({0, 0.03, -0.04, 0, 0, 0});
  for (double f : F) EXPECT_EQ(f, 0.0);
}

// NUMSTIFFCAP: twelve passive evaluations in the order of NUMSTIFF; the tangent of the
// split force agrees with its derivative; the cap-movement word ends with u's movement.
TEST_F(CapPassive, TangentOfThePassiveForce) {
  const Vec6 u{0.01, 0.03, -0.04, 1e-4, -2e-4, 3e-4};
  Mat6 K{};
  int status = 0;
  NUMSTIFFCAP(ctx, K, u, Vec6{}, 4, 1, status, group());
  EXPECT_EQ(status, 0);
  ASSERT_EQ(calls.size(), 12u);
  expect_order(u, kB, kR);
  EXPECT_DOUBLE_EQ(ctx.run.anlctl.capdefl, 0.05);
  // Each evaluation saw the movement of the one before it.
  EXPECT_DOUBLE_EQ(calls[3].capdefl, std::hypot(0.03, -0.04 + kB));
  EXPECT_DOUBLE_EQ(calls[6].capdefl, 0.05);
  // F(2) = -H uy / (uy - uz) for uy > 0 > uz: dF2/duy = H uz / s^2, dF2/duz = -H uy / s^2.
  const double H = 9.375, M = 5.625, s2 = 0.07 * 0.07;
  auto k = [&](int i, int j) { return K[static_cast<std::size_t>((j - 1) * 6 + (i - 1))]; };
  EXPECT_NEAR(k(2, 2), H * -0.04 / s2, 1e-5 * H / s2);
  EXPECT_NEAR(k(2, 3), -H * 0.03 / s2, 1e-5 * H / s2);
  // F(5) = M |uz| / (|uy| + |uz|) for uz < 0: dF5/duy = -M |uz| / s^2.
  EXPECT_NEAR(k(5, 2), -M * 0.04 / s2, 1e-5 * H / s2);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(k(i, 1), 0.0) << i;
    for (int j = 4; j <= 6; ++j) EXPECT_EQ(k(i, j), 0.0) << i << "," << j;
  }
}

TEST_F(CapPassive, TangentRunsAllTwelveAfterAFailure) {
  fail_at = 1;
  Mat6 K{};
  int status = 0;
  NUMSTIFFCAP(ctx, K, Vec6{0, 0.1, 0, 0, 0, 0}, Vec6{}, 1, 0, status, group());
  EXPECT_EQ(calls.size(), 12u);
  EXPECT_EQ(status, 77);
}

// ---------------------------------------------------------------------------------------
// The cap iteration's additions: the cap term of an embedded cap and the group tangent.

class CapTerm : public CapPassive {
 protected:
  void SetUp() override {
    CapPassive::SetUp();
    ctx.run.anlctl.ctl(3) = 1;
    edit_input(ctx).cappassin.springs = 0;
    ctx.run.arrays.PILEX(2) = 0.0;
    for (int k = 0; k < 6; ++k) F0[k] = k + 1.0;
    for (int k = 0; k < 6; ++k) K0[k * 7] = 1.0;
  }
  bool add(Vec6 u) {
    F = F0;
    K = K0;
    Fc.fill(99.0);
    pos = -99.0;
    int status = 0;
    const bool added = add_cap_term(ctx, F, K, u, Vec6{}, 5, 1, Fc, pos, status, group());
    EXPECT_EQ(status, 0);
    return added;
  }
  Vec6 F0{}, F{}, Fc{};
  Mat6 K0{}, K{};
  double pos = 0.0;
};

// Passive mode 0: the force at u and its tangent (one evaluation at u, then twelve).
TEST_F(CapTerm, PassiveLoadAndItsTangent) {
  ASSERT_TRUE(add({0, 0.02, 0, 0, 0, 0}));
  EXPECT_EQ(calls.size(), 13u);
  EXPECT_EQ(calls[0].u[1], 0.02);
  const Vec6 want{0, -9.375, 0, 0, 0, 5.625};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(Fc[i], want[i], 1e-12) << i + 1;
    EXPECT_NEAR(F[i], F0[i] + want[i], 1e-12) << i + 1;
  }
  // Fc(6) / Fc(2).
  EXPECT_NEAR(pos, -0.6, 1e-15);
  // Across the movement the share of Z grows from 0 either way: K(3,3) = -H / (0.02 + t).
  EXPECT_NEAR(K[14], 1.0 - 9.375 / (0.02 + kB), 1e-6);
  EXPECT_NEAR(K[7], 1.0, 1e-6);
}

TEST_F(CapTerm, PositionFallsBackToZThenToTheLastPile) {
  ASSERT_TRUE(add({0, 0, -0.02, 0, 0, 0}));
  EXPECT_NEAR(pos, -0.6, 1e-15);  // -Fc(5) / Fc(3) = -5.625 / 9.375
  ctx.run.arrays.PILEX(2) = 7.0;
  ASSERT_TRUE(add({0.1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(pos, 7.0);
  EXPECT_EQ(F, F0);
}

// The position of a horizontal cap force: a direction that carries only round-off (here
// Y, as the cap member's force under a load along Z) does not decide it; with both
// directions loaded it is the height of their resultant.
TEST(PassivePosition, ComesFromTheComponentsThatCarryTheForce) {
  using trelk::analysis::passive_position;
  // Z carries 50 at -0.51072 (moment about Y 25.536); Y carries 1.3e-9 with a round-off
  // moment that alone would put it at +0.5077.
  const Vec6 z{0, 1.3e-9, -50.0, 0, -25.536, 6.6e-10};
  EXPECT_NEAR(passive_position(z, 7.0), -0.51072, 1e-12);
  // One direction only: its own ratio, bit for bit.
  const Vec6 y{0, -9.375, 0, 0, 0, 5.625};
  EXPECT_EQ(passive_position(y, 7.0), 5.625 / -9.375);
  const Vec6 zz{0, 0, 9.375, 0, 5.625, 0};
  EXPECT_EQ(passive_position(zz, 7.0), -5.625 / 9.375);
  // Both directions at the same height x = -0.6: that height.
  const double x = -0.6;
  const Vec6 both{0, 3.0, -4.0, 0, -x * -4.0, x * 3.0};
  EXPECT_NEAR(passive_position(both, 7.0), x, 1e-15);
  // No horizontal force: the fallback.
  EXPECT_EQ(passive_position(Vec6{5.0, 0, 0, 1.0, 2.0, 3.0}, 7.0), 7.0);
}

TEST_F(CapTerm, NoTermWithoutEmbeddedCapOrForAnotherMode) {
  edit_input(ctx).cappassin.springs = 2;
  EXPECT_FALSE(add({0, 0.02, 0, 0, 0, 0}));
  edit_input(ctx).cappassin.springs = 0;
  ctx.run.anlctl.ctl(3) = 0;
  EXPECT_FALSE(add({0, 0.02, 0, 0, 0, 0}));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(F, F0);
  EXPECT_EQ(K, K0);
  for (double f : Fc) EXPECT_EQ(f, 0.0);
  EXPECT_EQ(pos, -99.0);
}

struct DueCase {
  int opt, iter, toronly;
  bool due;
};

TEST_F(Tangents, GroupTangentIsAddedFromIteration11) {
  for (const DueCase& c : {DueCase{0, 15, 0, false}, DueCase{1, 10, 0, false}, DueCase{1, 11, 0, true},
                           DueCase{2, 20, 1, true}, DueCase{2, 21, 1, false}, DueCase{4, 21, 0, true},
                           DueCase{3, 100, 0, true}, DueCase{-1, 30, 0, false}}) {
    ctx.run.numconst.grpopt = c.opt;
    EXPECT_EQ(group_tangent_due(ctx, c.iter, c.toronly), c.due) << c.opt << " " << c.iter << " " << c.toronly;
  }
  // When due it is added to what the tangent holds, not put in its place.
  linear_matrix();
  ctx.run.numconst.grpopt = 2;
  Mat6 K{};
  for (int k = 0; k < 6; ++k) K[k * 7] = 5.0;
  int status = 0;
  ASSERT_TRUE(add_group_tangent(ctx, K, Vec6{}, Vec6{}, Vec6{}, 11, 1, 0, status, group()));
  EXPECT_EQ(calls.size(), 12u);
  for (int k = 0; k < 36; ++k) EXPECT_NEAR(K[k], A[k] + (k % 7 == 0 ? 5.0 : 0.0), 1e-3) << k;
  calls.clear();
  EXPECT_FALSE(add_group_tangent(ctx, K, Vec6{}, Vec6{}, Vec6{}, 10, 1, 0, status, group()));
  EXPECT_TRUE(calls.empty());
}

}  // namespace numstiff_test
