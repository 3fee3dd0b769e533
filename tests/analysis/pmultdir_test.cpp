// Group reduction factors by the direction of movement (PMULTDIR): the mix of the Y and
// Z pairs by option, the weights' fall-backs, the senses of the recomputed factors and the
// late rule of a pure torsion load.
#include "analysis/pmultdir.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "model/modelarrays.hpp"
#include "soil/grpfactors.hpp"

namespace {

using trelk::analysis::PMULTDIR;
using Vec6 = std::array<double, 6>;

constexpr double D = 12.0;  // pile diameter

class PMultDir : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    trelk::model::ALLOCMODEL(ctx, status);
    ASSERT_EQ(status, 0);
    ctx.run.anlctl.model = 3;
    ctx.tables.psecttables->SECDIAM.top(1, 1) = D;
  }
  void TearDown() override {
    int status = 0;
    trelk::model::FREEMODEL(ctx, status);
  }

  // n piles, pair 0 = (p0, y0) and pair 2 = (p2, y2) for each.
  void pairs(int n, double p0, double y0, double p2, double y2) {
    ctx.run.numconst.npiles = n;
    auto& A = ctx.run.arrays;
    for (int p = 1; p <= n; ++p) {
      A.PFACTP0(p) = p0;
      A.PFACTY0(p) = y0;
      A.PFACTP2(p) = p2;
      A.PFACTY2(p) = y2;
      A.PFACTP1(p) = A.PFACTY1(p) = -1.0;
    }
  }

  // Two piles 3 diameters apart along Y: their Y factors depend on the sense of movement.
  void two_in_line() {
    ctx.run.numconst.npiles = 2;
    auto& A = ctx.run.arrays;
    for (int p = 1; p <= 2; ++p) {
      A.PILEPROP(p) = 1;
      A.PILENROW(p) = 1.0;
      A.PILEY(p) = (p - 1) * 3.0 * D;
      A.PILEZ(p) = 0.0;
    }
  }

  // The Y factors that GRPPMULT1 gives for `sense` (pair 1 is restored afterwards).
  std::array<double, 2> y_factors(double sense) {
    auto& A = ctx.run.arrays;
    const std::array<double, 2> keep{A.PFACTP1(1), A.PFACTP1(2)};
    trelk::soil::GRPPMULT1(ctx, sense);
    const std::array<double, 2> f{A.PFACTP1(1), A.PFACTP1(2)};
    A.PFACTP1(1) = keep[0];
    A.PFACTP1(2) = keep[1];
    return f;
  }

  trelk::RunContext ctx;
};

struct MixCase {
  const char* name;
  int opt;
  double gfy, gfz;
  Vec6 u, load;
  int iter, toronly;
  double p1;  // expected p-multiplier in force (pair 0 = 0.8, pair 2 = 0.6)
};

class PMultDirMix : public PMultDir, public ::testing::WithParamInterface<MixCase> {};

// sqrt((0.8 x 0.6)^2 + (0.6 x 0.8)^2) for the direction (3, 4)/5.
constexpr double k34 = 0.67882250993908560;
// sqrt((0.64 + 0.36) / 2): both directions alike.
constexpr double k45 = 0.70710678118654757;

TEST_P(PMultDirMix, FactorInForce) {
  const MixCase& c = GetParam();
  pairs(3, 0.8, 0.9, 0.6, 0.5);
  ctx.run.numconst.grpopt = c.opt;
  ctx.run.numconst.grpfac1 = c.gfy;
  ctx.run.numconst.grpfac2 = c.gfz;
  PMULTDIR(ctx, c.u, c.load, c.iter, c.toronly);
  for (int p = 1; p <= 3; ++p) {
    EXPECT_NEAR(ctx.run.arrays.PFACTP1(p), c.p1, 1e-7) << p;
    // The y-multiplier takes the same weights.
    const double y = ctx.run.arrays.PFACTY1(p);
    if (c.p1 == 0.8) {
      EXPECT_DOUBLE_EQ(y, 0.9);
    } else if (c.p1 == 0.6) {
      EXPECT_DOUBLE_EQ(y, 0.5);
    } else if (c.p1 == k45) {
      EXPECT_DOUBLE_EQ(y, std::sqrt((0.81 + 0.25) / 2));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PMultDirMix,
    ::testing::Values(
        MixCase{"Option2Movement34", 2, 0, 0, {0, 3, 4, 0, 0, 0}, {}, 5, 0, k34},
        MixCase{"Option2SignsDoNotMatter", 2, 0, 0, {0, -3, 4, 0, 0, 0}, {}, 5, 0, k34},
        MixCase{"Option2AlongZAlone", 2, 0, 0, {0, 0, 0.2, 0, 0, 0}, {}, 5, 0, 0.6},
        MixCase{"Option2AlongYAlone", 2, 0, 0, {0, -0.2, 0, 0, 0, 0}, {}, 5, 0, 0.8},
        MixCase{"Option2NoMovementTakesTheLoad", 2, 0, 0, {}, {0, 0, -7, 0, 0, 0}, 5, 0, 0.6},
        MixCase{"Option2NoMovementNoLoad", 2, 0, 0, {0.5, 0, 0, 1, 1, 1}, {9, 0, 0, 9, 9, 9}, 5, 0, 0.8},
        MixCase{"OtherOptionAsMovement", 7, 0, 0, {0, 3, 4, 0, 0, 0}, {}, 5, 0, k34},
        MixCase{"Option4PredefinedZero", 4, 0, 0, {0, 3, 0, 0, 0, 0}, {}, 5, 0, k45},
        MixCase{"Option4PredefinedDirection", 4, -3, 4, {0, 1, 0, 0, 0, 0}, {}, 5, 0, k34},
        MixCase{"Option2TorsionIteration20", 2, 0, 0, {0, 3, 4, 0, 0, 0}, {}, 20, 1, k34},
        MixCase{"Option2TorsionIteration21", 2, 0, 0, {0, 3, 4, 0, 0, 0}, {}, 21, 1, k45},
        MixCase{"Option2TorsionAlongYIteration21", 2, 0, 0, {0, 1, 0, 0, 0, 0}, {}, 21, 1, k45},
        MixCase{"Option2LateWithoutTorsionFlag", 2, 0, 0, {0, 1, 0, 0, 0, 0}, {}, 40, 0, 0.8},
        MixCase{"Option4TorsionUnchanged", 4, 0, 1, {0, 1, 0, 0, 0, 0}, {}, 25, 1, 0.6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PMultDir, OptionZeroLeavesTheFactorsAlone) {
  pairs(2, 0.8, 0.9, 0.6, 0.5);
  ctx.run.numconst.grpopt = 0;
  PMULTDIR(ctx, Vec6{0, 3, 4, 0, 0, 0}, Vec6{}, 5, 0);
  EXPECT_EQ(ctx.run.arrays.PFACTP1(1), -1.0);
  EXPECT_EQ(ctx.run.arrays.PFACTY1(2), -1.0);
}

// Option 1 recomputes both directions for the senses of the movement; a zero displacement
// (also a negative zero) counts as positive.
TEST_F(PMultDir, Option1RecomputesForTheSenseOfTheMovement) {
  two_in_line();
  ctx.run.numconst.grpopt = 1;
  const auto plus = y_factors(1.0), minus = y_factors(-1.0);
  ASSERT_NE(plus[0], minus[0]);  // the leading and the trailing pile differ
  ASSERT_NE(plus[0], plus[1]);

  struct Case {
    double uy;
    std::array<double, 2> want;
  };
  for (const Case& c : {Case{0.0, plus}, Case{-0.0, plus}, Case{2.0, plus}, Case{-1e-300, minus}}) {
    PMULTDIR(ctx, Vec6{0, c.uy, 1.0, 0, 0, 0}, Vec6{}, 5, 0);
    for (int p = 1; p <= 2; ++p) {
      EXPECT_EQ(ctx.run.arrays.PFACTP0(p), c.want[p - 1]) << c.uy << " pile " << p;
      EXPECT_EQ(ctx.run.arrays.PFACTY0(p), 1.0);
    }
  }
  // Movement along Z alone puts the Z factors in force.
  PMULTDIR(ctx, Vec6{0, 0.0, 1.0, 0, 0, 0}, Vec6{}, 5, 0);
  for (int p = 1; p <= 2; ++p) EXPECT_EQ(ctx.run.arrays.PFACTP1(p), ctx.run.arrays.PFACTP2(p));
  // Along -Y alone the trailing-sense Y factors are in force.
  PMULTDIR(ctx, Vec6{0, -0.5, 0.0, 0, 0, 0}, Vec6{}, 5, 0);
  for (int p = 1; p <= 2; ++p) EXPECT_EQ(ctx.run.arrays.PFACTP1(p), minus[p - 1]);
}

// Option 1 in the iterations of one load step under a torsion moment (cap tolerance 1e-5,
// a settlement of 1 mm): the lateral movement that the factors give is at round-off level
// along one direction and swaps sense along the other. A movement below the cap tolerance
// times the cap's translation keeps the sense in force (at the step's first iteration the
// load's, here none: positive); a sense reverses at most once in the step, so that the
// leading and trailing piles stop swapping; a new step starts from its movement again.
TEST_F(PMultDir, Option1KeepsTheSenseOfARoundOffMovementAndReversesOncePerStep) {
  two_in_line();
  ctx.run.numconst.grpopt = 1;
  ctx.state.capctl.CAPTOL = 1e-5;
  const auto plus = y_factors(1.0), minus = y_factors(-1.0);
  ASSERT_NE(plus[0], minus[0]);
  struct Iteration {
    int iter;
    double uy, uz;
    std::array<double, 2> want;
  };
  const Iteration steps[] = {
      {1, 0.0, 0.0, plus},        // no movement, no lateral load: positive
      {2, -1e-19, -4e-5, plus},   // round-off along Y: the sense stands
      {3, -4e-5, -3e-9, minus},   // a real movement against it: the one reversal
      {4, 4e-5, 1e-9, minus},     // a second reversal is not taken
      {5, -2e-12, 4e-5, minus},   // round-off again: the sense stands
      {1, 4e-5, 0.0, plus},       // the next load step: the movement decides
  };
  for (const Iteration& it : steps) {
    PMULTDIR(ctx, Vec6{1e-3, it.uy, it.uz, 0, 0, 0}, Vec6{1000.0, 0, 0, 0, 0, 100.0}, it.iter, 0);
    for (int p = 1; p <= 2; ++p) EXPECT_EQ(ctx.run.arrays.PFACTP0(p), it.want[p - 1]) << it.iter << " pile " << p;
  }
  // The load's sense at a step's first iteration without movement.
  PMULTDIR(ctx, Vec6{1e-3, 0.0, 0.0, 0, 0, 0}, Vec6{1000.0, -1.0, 0, 0, 0, 100.0}, 1, 0);
  for (int p = 1; p <= 2; ++p) EXPECT_EQ(ctx.run.arrays.PFACTP0(p), minus[p - 1]) << p;
}

// Option 1 with a treatment fixed for a repeated analysis: the movement's sense is not
// read. Without a leading row along Y both piles 3 diameters apart in line take the mean of
// the leading factor 0.70 x 3^0.26 and the trailing one 0.48 x 3^0.38 (the same for both);
// a fixed sense takes that sense's factors whatever the movement.
TEST_F(PMultDir, Option1FixedTreatmentTakesTheMeanOrTheFixedSense) {
  two_in_line();
  ctx.run.numconst.grpopt = 1;
  const auto minus = y_factors(-1.0);
  auto& g = ctx.state.grpsense;
  g.analysis.fixed = true;
  g.analysis.treat[0] = 0.0;
  g.analysis.treat[1] = 1.0;
  const double mean = 0.5 * (0.70 * std::pow(3.0, 0.26) + 0.48 * std::pow(3.0, 0.38));
  PMULTDIR(ctx, Vec6{1e-3, 2e-4, 0.0, 0, 0, 0}, Vec6{}, 5, 0);
  for (int p = 1; p <= 2; ++p) {
    EXPECT_NEAR(ctx.run.arrays.PFACTP0(p), mean, 1e-6) << p;
    EXPECT_EQ(ctx.run.arrays.PFACTY0(p), 1.0);
  }
  EXPECT_EQ(ctx.run.arrays.PFACTP0(1), ctx.run.arrays.PFACTP0(2));
  g.analysis.treat[0] = -1.0;
  PMULTDIR(ctx, Vec6{1e-3, 2e-4, 0.0, 0, 0, 0}, Vec6{}, 5, 0);
  for (int p = 1; p <= 2; ++p) EXPECT_EQ(ctx.run.arrays.PFACTP0(p), minus[p - 1]) << p;
  g.analysis.fixed = false;
}

// Option 1 without a leading row along Y nor Z under a twist (cap tolerance 1e-5, a
// settlement of 1 mm): a translation at round-off level, of any sign and ratio, leaves the
// two directions weighing alike, so that both piles take sqrt((mean^2 + side^2) / 2) of
// their Y mean and their side-by-side Z factor 0.64 x 3^0.34, the same bit for bit; a
// translation beyond the floor takes its direction's factors. The evaluations of the group
// tangent keep the directions their iteration weighed, whatever their difference step.
TEST_F(PMultDir, Option1FixedTreatmentLeavesNoMixToRoundOff) {
  two_in_line();
  ctx.run.numconst.grpopt = 1;
  ctx.state.capctl.CAPTOL = 1e-5;
  auto& g = ctx.state.grpsense;
  g.analysis.fixed = true;
  g.analysis.treat[0] = 0.0;
  g.analysis.treat[1] = 0.0;
  const double mean = 0.5 * (0.70 * std::pow(3.0, 0.26) + 0.48 * std::pow(3.0, 0.38));
  const double side = 0.64 * std::pow(3.0, 0.34);
  const double alike = std::sqrt(0.5 * (mean * mean + side * side));
  auto& A = ctx.run.arrays;
  PMULTDIR(ctx, Vec6{1e-3, 3e-14, -1e-15, 1e-3, 0, 0}, Vec6{}, 5, 0);
  const double first = A.PFACTP1(1);
  EXPECT_NEAR(first, alike, 1e-6);
  EXPECT_EQ(A.PFACTP1(2), first);
  PMULTDIR(ctx, Vec6{1e-3, -2e-15, 4e-14, 1e-3, 0, 0}, Vec6{}, 6, 0);
  for (int p = 1; p <= 2; ++p) EXPECT_EQ(A.PFACTP1(p), first) << p;
  // A difference step of 1e-6 along Z in the group tangent: still alike.
  g.hold = true;
  PMULTDIR(ctx, Vec6{1e-3, -2e-15, 1e-6, 1e-3, 0, 0}, Vec6{}, 6, 0);
  for (int p = 1; p <= 2; ++p) EXPECT_EQ(A.PFACTP1(p), first) << p;
  g.hold = false;
  // A translation along Y beyond the floor: the Y mean alone.
  PMULTDIR(ctx, Vec6{1e-3, 2e-4, 1e-15, 1e-3, 0, 0}, Vec6{}, 7, 0);
  for (int p = 1; p <= 2; ++p) EXPECT_NEAR(A.PFACTP1(p), mean, 1e-6) << p;
  g.analysis = {};
}

// A pure torsion load from iteration 21: option 1 recomputes for the positive senses and
// mixes both directions alike.
TEST_F(PMultDir, Option1TorsionLateTakesThePositiveSenseAt45Degrees) {
  two_in_line();
  ctx.run.numconst.grpopt = 1;
  const auto plus = y_factors(1.0), minus = y_factors(-1.0);
  PMULTDIR(ctx, Vec6{0, -0.5, 0.0, 0, 0, 0}, Vec6{}, 20, 1);
  for (int p = 1; p <= 2; ++p) EXPECT_EQ(ctx.run.arrays.PFACTP1(p), minus[p - 1]);
  PMULTDIR(ctx, Vec6{0, -0.5, 0.0, 0, 0, 0}, Vec6{}, 21, 1);
  auto& A = ctx.run.arrays;
  for (int p = 1; p <= 2; ++p) {
    EXPECT_EQ(A.PFACTP0(p), plus[p - 1]);
    const double c = 1.0 / std::sqrt(2.0);
    EXPECT_DOUBLE_EQ(A.PFACTP1(p), std::sqrt(std::pow(plus[p - 1] * c, 2) + std::pow(A.PFACTP2(p) * c, 2)));
  }
}

// Option 3 recomputes for the senses of the predefined movement, whatever the cap does.
TEST_F(PMultDir, Option3UsesThePredefinedSenses) {
  two_in_line();
  ctx.run.numconst.grpopt = 3;
  ctx.run.numconst.grpfac1 = -2.0;
  ctx.run.numconst.grpfac2 = 0.0;
  const auto minus = y_factors(-1.0);
  PMULTDIR(ctx, Vec6{0, 5.0, 1.0, 0, 0, 0}, Vec6{}, 5, 0);
  for (int p = 1; p <= 2; ++p) {
    EXPECT_EQ(ctx.run.arrays.PFACTP0(p), minus[p - 1]);
    EXPECT_EQ(ctx.run.arrays.PFACTP1(p), minus[p - 1]);  // weights (1, 0)
  }
}

}  // namespace
