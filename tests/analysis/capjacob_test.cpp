// Difference steps (SCALETOL) and the central-difference tangent of the member force
// (CAPJACOB), with instrumented stand-ins for the group force and the member force.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/capmember.hpp"
#include "pile/diffsteps.hpp"
#include "model/codes.hpp"
#include "core/context.hpp"

using namespace trelk::analysis;
using Vec6 = std::array<double, 6>;

namespace {

// The member tangent takes the steps of every numerical tangent.
TEST(DiffSteps, ValuesInUse) {
  using namespace trelk::pile;
  EXPECT_EQ(kBaseStep, 1.0000000116860974e-07);
  EXPECT_EQ(kBaseStepSI, 2.539999998986295e-09);
  EXPECT_EQ(kRotStep, 9.999999864239723e-12);
  EXPECT_EQ(kSmallFactor, 9.999999747378752e-05);
  EXPECT_EQ(kRotSmallFactor, 0.009999999776482582);
}

// SCALETOL shrinks the base steps as the shared step rule does.
TEST(DiffSteps, ScaleTolAgreesWithTheSharedRule) {
  using namespace trelk::pile;
  const std::array<Vec6, 4> rs{Vec6{}, Vec6{0, 6e-6, 8.1e-6, 0, 0, 1e-9}, Vec6{0, 6e-6, 7.9e-6, 0, 9.9e-10, 0},
                               Vec6{1, 1, 1, 1, 1, 1}};
  for (int unitsys : {1, 2, 3}) {
    for (int noscale : {0, 1}) {
      for (int k : {1, 2, 3, 9}) {
        for (const Vec6& r : rs) {
          double hT = base_step(unitsys), hR = kRotStep;
          SCALETOL(r, hT, hR, noscale, k);
          const DiffSteps s = difference_steps(unitsys, noscale, k, std::hypot(r[0], r[1], r[2]),
                                               std::hypot(r[3], r[4], r[5]));
          EXPECT_EQ(hT, s.t);
          EXPECT_EQ(hR, s.r);
        }
      }
    }
  }
}

struct ScaleCase {
  const char* name;
  int noscale, k;
  Vec6 r;
  double hT0, hT, hR;  // base translation step, expected steps
};

class ScaleTol : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleTol, Steps) {
  const ScaleCase& c = GetParam();
  double hT = c.hT0, hR = trelk::pile::kRotStep;
  SCALETOL(c.r, hT, hR, c.noscale, c.k);
  EXPECT_EQ(hT, c.hT);
  EXPECT_EQ(hR, c.hR);
}

constexpr double kT = 1.0000000116860974e-07, kR = 9.999999864239723e-12;
constexpr double kSI = 2.539999998986295e-09;

INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleTol,
    ::testing::Values(
        ScaleCase{"ConsistentUnitsAsUS", 1, 3, {}, trelk::pile::base_step(3), kT, kR},
        ScaleCase{"NoScaleKeepsBoth", 1, 7, {}, kT, kT, kR},
        ScaleCase{"NoScaleKeepsSI", 1, 1, {}, kSI, kSI, kR},
        ScaleCase{"FirstIteration", 0, 1, {1, 1, 1, 1, 1, 1}, kT, 9.999999864239723e-12, kR},
        ScaleCase{"SecondIterationSI", 0, 2, {}, kSI, kSI * 9.999999747378752e-05, kR},
        ScaleCase{"ThirdWithoutCorrection", 0, 3, {}, kT, 9.999999864239723e-12, 9.999999640722308e-14},
        // 100 hT = 1.0000000116860974e-05: a correction of that norm keeps hT.
        ScaleCase{"LargeTranslationKeepsHT", 0, 3, {0, 6e-6, 8.1e-6, 0, 0, 0}, kT, kT, 9.999999640722308e-14},
        ScaleCase{"SmallTranslationShrinksHT", 0, 4, {0, 6e-6, 7.9e-6, 0, 0, 0}, kT, 9.999999864239723e-12,
                  9.999999640722308e-14},
        // 100 hR = 9.999999864239723e-10.
        ScaleCase{"LargeRotationKeepsHR", 0, 3, {1, 0, 0, 0, 1e-9, 0}, kT, kT, kR},
        ScaleCase{"SmallRotationShrinksHR", 0, 3, {1, 0, 0, 0, 0, 9.9e-10}, kT, kT, 9.999999640722308e-14}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------

struct Eval {
  char kind;  // 'G' group force, 'M' member force
  Vec6 u;
};

class CapJacob : public ::testing::Test {
 protected:
  // The member stand-in: F = A u for a symmetric A (the tangent is A).
  CapForce member() {
    return [this](trelk::RunContext&, CapVec F, CapVecIn U, int& status) {
      status = 0;
      evals.push_back({'M', {U[0], U[1], U[2], U[3], U[4], U[5]}});
      for (int i = 0; i < 6; ++i) {
        F[i] = 0.0;
        for (int j = 0; j < 6; ++j) F[i] += A[j * 6 + i] * U[j];
      }
    };
  }
  CapForce group() {
    return [this](trelk::RunContext&, CapVec F, CapVecIn U, int& status) {
      evals.push_back({'G', {U[0], U[1], U[2], U[3], U[4], U[5]}});
      F[0] = 123.0;
      if (++group_calls == fail_at) status = fail_status;
    };
  }
  void SetUp() override {
    // A symmetric matrix with translational terms far larger than the rotational ones.
    for (int i = 0; i < 6; ++i) {
      for (int j = 0; j <= i; ++j) {
        const double v = (i == j) ? 1e4 * (i + 1) : 37.0 * (i + 1) - 11.0 * (j + 1);
        A[j * 6 + i] = A[i * 6 + j] = v;
      }
    }
  }
  std::unique_ptr<trelk::RunContext> ctx = std::make_unique<trelk::RunContext>();
  std::array<double, 36> A{};
  std::vector<Eval> evals;
  int group_calls = 0, fail_at = 0, fail_status = 0;
};

TEST_F(CapJacob, TwelvePairsInOrderAndUUnchanged) {
  ctx->run.numconst.unitsys = trelk::model::unitsys::kUS;
  Vec6 u{0.1, 1.0 / 3.0, -2.7e-3, 1e-5, -3.3e-7, 0.7};
  const Vec6 u0 = u;
  const Vec6 r{};
  std::array<double, 36> K{};
  int status = 8;
  CAPJACOB(*ctx, K, u, r, 5, 1, status, group(), member());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::memcmp(u.data(), u0.data(), sizeof u), 0);
  ASSERT_EQ(evals.size(), 24u);
  const double h[6] = {kT, kT, kT, kR, kR, kR};
  for (int e = 0; e < 12; ++e) {
    const int j = e % 6;
    const double sign = e < 6 ? 1.0 : -1.0;
    const Eval& g = evals[2 * e];
    const Eval& m = evals[2 * e + 1];
    EXPECT_EQ(g.kind, 'G');
    EXPECT_EQ(m.kind, 'M');
    for (int i = 0; i < 6; ++i) {
      const double want = i == j ? u0[i] + sign * h[i] : u0[i];
      EXPECT_EQ(g.u[i], want) << "evaluation " << e << " component " << i;
      EXPECT_EQ(m.u[i], want) << "evaluation " << e << " component " << i;
    }
  }
}

// The tangent of a linear member force is its matrix, symmetric to 1e-6 relative (of the
// largest entry), with the steps of the scaling cases and in SI. The smallest rotation
// step (1e-13, iteration 3 without correction) is taken about u = 0, where the rounding
// of the force does not swamp it.
TEST_F(CapJacob, TangentOfALinearForce) {
  struct Case {
    int k, noscale;
    Vec6 u;
  };
  for (int unitsys : {trelk::model::unitsys::kUS, trelk::model::unitsys::kSI}) {
    // The same displacement in inches or in metres.
    const double f = unitsys == trelk::model::unitsys::kSI ? 0.0254 : 1.0;
    const Vec6 u1{0.01 * f, 0.02 * f, -0.03 * f, 1e-3, 2e-3, -1e-3};
    for (const Case& c : {Case{1, 0, u1}, Case{5, 1, u1}, Case{3, 0, Vec6{}}}) {
      ctx->run.numconst.unitsys = unitsys;
      Vec6 u = c.u;
      const Vec6 r{};
      std::array<double, 36> K{};
      int status = 0;
      evals.clear();
      CAPJACOB(*ctx, K, u, r, c.k, c.noscale, status, group(), member());
      ASSERT_EQ(status, 0);
      const double tol = 1e-6 * 6e4;
      for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
          EXPECT_NEAR(K[j * 6 + i], A[j * 6 + i], tol) << i << "," << j << " units " << unitsys << " k " << c.k;
          EXPECT_NEAR(K[j * 6 + i], K[i * 6 + j], tol);
        }
      }
    }
  }
}

// A group evaluation that fails ends the tangent at once with its status; u is restored.
TEST_F(CapJacob, FailedGroupEvaluationStopsAtOnce) {
  Vec6 u{0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  const Vec6 u0 = u;
  const Vec6 r{};
  std::array<double, 36> K{};
  fail_at = 8;  // the backward step of X
  fail_status = 6;
  int status = 0;
  CAPJACOB(*ctx, K, u, r, 1, 1, status, group(), member());
  EXPECT_EQ(status, 6);
  EXPECT_EQ(std::memcmp(u.data(), u0.data(), sizeof u), 0);
  EXPECT_EQ(group_calls, 8);
  EXPECT_EQ(evals.size(), 15u);  // 8 group evaluations, 7 member evaluations
  EXPECT_EQ(evals.back().kind, 'G');
}

}  // namespace
